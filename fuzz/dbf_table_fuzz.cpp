// fuzz-links: zk_platform_dbf
// The table header and record reader, with a memo file beside the table.
// Input: u16 LE length n, n bytes of .dbf, the rest the memo file (written
// both as .dbt and .fpt).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/dbf/dbf.h"
#include "platform/dbf/dbf_format.h"

namespace {

void write_file(const std::string& path, const char* data, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t n = static_cast<std::size_t>(data[0] | (data[1] << 8));
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    size -= 2;
    if (n > size) n = size;

    zk::dbf::detail::TableHeader header;
    std::string error;
    (void)zk::dbf::detail::parse_table_header(std::string_view(bytes, n), n, header, error);

    static const std::string base = "/dev/shm/zk_dbf_table_fuzz_" + std::to_string(getpid());
    write_file(base + ".dbf", bytes, n);
    write_file(base + ".dbt", bytes + n, size - n);
    write_file(base + ".fpt", bytes + n, size - n);
    auto table = zk::dbf::Table::open(base + ".dbf", {.access = zk::dbf::Access::ReadOnly});
    if (!table.ok()) return 0;
    int steps = 0;
    for (auto s = table->go_top(); s.ok() && !table->eof() && steps < 2000;
         s = table->skip(), ++steps) {
        (void)table->deleted();
        for (std::size_t f = 0; f < table->fields().size(); ++f)
            (void)table->get(static_cast<int>(f));
    }
    return 0;
}
