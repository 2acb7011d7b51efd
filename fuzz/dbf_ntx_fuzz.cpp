// fuzz-links: zk_platform_dbf
// The NTX page reader and the B-tree code over whatever pages it accepts:
// walk, seek, insert and remove, then write the pages back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/dbf/index.h"
#include "platform/dbf/ntx.h"

namespace {

void write_file(const std::string& path, const std::uint8_t* data, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zk::dbf::detail;
    if (size >= kNtxPageSize + 4) {
        // One page on its own, under a layout taken from the first bytes.
        NtxLayout layout{1 + data[0] % kNtxMaxKeySize, 2 + data[1] % 60};
        NtxNode node;
        std::string error;
        if (ntx_layout_fits(layout)) (void)decode_ntx_page(data + 4, layout, node, error);
    }
    static const std::string path = "/dev/shm/zk_dbf_ntx_fuzz_" + std::to_string(getpid()) + ".ntx";
    write_file(path, data, size);
    auto index = open_ntx(path, zk::dbf::Access::Exclusive);
    if (!index.ok()) return 0;
    KeyOrder& order = (*index)->order(0);
    const std::size_t kl = static_cast<std::size_t>(order.info().key_length);
    auto entry = order.lower_bound(std::string(kl, '\0'), 0);
    for (int steps = 0; entry.ok() && *entry && steps < 5000; ++steps) {
        const IndexEntry here = **entry;
        if (here.record == 0xFFFFFFFFu) break;
        entry = order.lower_bound(here.key, here.record + 1);
        if (entry.ok() && *entry &&
            compare_entry((*entry)->key, (*entry)->record, here.key, here.record) <= 0)
            break;
    }
    for (int i = 0; i < 60; ++i) {
        std::string key(kl, static_cast<char>('A' + i % 7));
        if (!order.insert(key, static_cast<std::uint32_t>(i + 1)).ok()) break;
    }
    for (int i = 0; i < 60; i += 2) {
        std::string key(kl, static_cast<char>('A' + i % 7));
        if (!order.remove(key, static_cast<std::uint32_t>(i + 1)).ok()) break;
    }
    (void)(*index)->flush();
    return 0;
}
