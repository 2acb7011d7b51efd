// fuzz-links: zk_parser
// Feeds arbitrary text to the map and schema parsers and walks what they built.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parser/map.h"
#include "parser/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    zk::Map map = zk::parse_map(text);
    for (const zk::MapField& f : map.fields) {
        for (int index : map.fields_of_segment(f.segment)) {
            if (index < 0 || static_cast<size_t>(index) >= map.fields.size()) __builtin_trap();
        }
        int found = map.find_field(f.name);
        if (!f.name.empty() && (found < 0 || map.fields[found].name != f.name)) __builtin_trap();
        if (f.condition_index >= static_cast<int>(map.fields.size())) __builtin_trap();
        if (f.toggle_off_index >= static_cast<int>(map.fields.size())) __builtin_trap();
    }
    if (map.key.items.empty() || map.line_key.items.empty()) __builtin_trap();

    std::vector<zk::TableDef> tables = zk::parse_schema(text);
    if (tables.empty()) __builtin_trap();
    for (const zk::TableDef& t : tables) (void)t.column_list();
    return 0;
}
