// DBT and FPT memo files.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/dbf/dbf_format.h"
#include "platform/dbf/file_io.h"

namespace zk::dbf::detail {

namespace {

constexpr std::uint32_t kDbtBlock = 512;
constexpr std::uint32_t kFptHeader = 512;
constexpr std::uint32_t kFptNewBlock = 64;

// Rounds up: with 512-byte blocks, 512 bytes take 1 block, 513 take 2, and 0 take none.
std::uint32_t blocks_for(std::uint64_t bytes, std::uint32_t block_size) {
    return static_cast<std::uint32_t>((bytes + block_size - 1) / block_size);
}

// Memos in a DBT file, in one of two layouts chosen by dbase4_: text ended by a 0x1A byte, or text
// behind an 8-byte header that gives its length. New text goes at the end, and write() does not
// reuse the space of older memos.
class DbtFile final : public MemoFile {
  public:
    DbtFile(File file, bool dbase4) : file_(std::move(file)), dbase4_(dbase4) {}

    Status load() {
        // 24 bytes reach past the block size field at offset 20, the last one read here.
        if (file_.size() < 24) return corrupt(file_.path(), "memo header truncated");
        unsigned char h[24];
        if (Status s = file_.read(0, h, sizeof h); !s.ok()) return s;
        next_ = le32(h);
        // Without dbase4_ the field is not looked at and blocks stay 512 bytes. A zero is replaced
        // because block_ is a divisor in blocks_for().
        if (dbase4_) {
            block_ = le16(h + 20);
            if (block_ == 0) block_ = kDbtBlock;
        }
        return {};
    }
    Status init() {
        std::string h(kDbtBlock, '\0');
        // Block 0 is the header itself, so the first memo goes to block 1. Writing the full 512
        // bytes makes the file size agree with that.
        next_ = 1;
        put_le32(bytes(h), next_);
        return file_.write(0, h.data(), h.size());
    }

    Result<std::string> read(std::uint32_t block) const override {
        // Widened before multiplying, since a block number times the block size can exceed 32
        // bits.
        const std::uint64_t at = static_cast<std::uint64_t>(block) * block_;
        if (block == 0 || at >= file_.size())
            return corrupt(file_.path(), "memo block past the end of the file");
        std::uint64_t end = file_.size();
        std::uint64_t start = at;
        if (dbase4_) {
            unsigned char h[8];
            if (at + 8 <= file_.size()) {
                if (Status s = file_.read(at, h, sizeof h); !s.ok()) return s;
                // Without these four bytes the block is read as plain text ended by 0x1A, even in
                // a dbase4_ file.
                if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
                    std::uint32_t length = le32(h + 4);
                    // The stored length counts the 8 header bytes, so 13 means 5 bytes of text.
                    // Below 8 the subtraction that follows would wrap round; the upper bound also
                    // limits how much is allocated.
                    if (length < 8 || at + length > file_.size())
                        return corrupt(file_.path(), "memo length past the end of the file");
                    std::string text(length - 8, '\0');
                    if (Status s = file_.read(at + 8, text.data(), text.size()); !s.ok()) return s;
                    return text;
                }
            }
        }
        // dBASE III: the text runs to the first 0x1A (or the end of the file).
        std::string text;
        char chunk[kDbtBlock];
        while (start < end) {
            std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kDbtBlock, end - start));
            if (Status s = file_.read(start, chunk, n); !s.ok()) return s;
            const char* stop = static_cast<const char*>(std::memchr(chunk, kFileEnd, n));
            if (stop) {
                text.append(chunk, static_cast<std::size_t>(stop - chunk));
                return text;
            }
            text.append(chunk, n);
            start += n;
        }
        return text;
    }

    Result<std::uint32_t> write(std::string_view text) override {
        // read() stops at the first such byte in the plain layout, so the text would come back cut
        // short. The check applies to both layouts.
        if (text.find(kFileEnd) != std::string_view::npos)
            return bad_argument("a DBT memo cannot hold the byte 0x1A");
        // Never below the end of the file: a stale header must not let new text
        // overwrite memos that are there.
        std::uint32_t block = std::max(next_, blocks_for(file_.size(), block_));
        std::string data(text);
        if (dbase4_) {
            std::string h(8, '\0');
            unsigned char* b = bytes(h);
            b[0] = b[1] = 0xFF;
            b[2] = 0x08;
            put_le32(b + 4, static_cast<std::uint32_t>(text.size() + 8));
            data = h + data;
        } else {
            // Two end bytes count towards the size: 510 bytes of text fill one block exactly, 511
            // take two.
            data += "\x1A\x1A";
        }
        // Padding to whole blocks makes the division that advances next_ exact.
        data.resize(static_cast<std::size_t>(blocks_for(data.size(), block_)) * block_, '\0');
        if (Status s =
                file_.write(static_cast<std::uint64_t>(block) * block_, data.data(), data.size());
            !s.ok())
            return s;
        // Moved only after the write succeeded. The header on disk still has the old value until
        // flush().
        next_ = block + static_cast<std::uint32_t>(data.size() / block_);
        dirty_ = true;
        return block;
    }

    Status flush() override {
        if (!dirty_) return {};
        unsigned char h[4];
        put_le32(h, next_);
        // Replaces just the first four bytes, so the rest of the header stays as it was. On
        // failure dirty_ remains set and a later flush() tries again.
        if (Status s = file_.write(0, h, sizeof h); !s.ok()) return s;
        dirty_ = false;
        return {};
    }

  private:
    File file_;
    bool dbase4_;
    std::uint32_t block_ = kDbtBlock;
    std::uint32_t next_ = 1;
    bool dirty_ = false;
};

// Memos in an FPT file: big-endian fields, and an 8-byte header before each text, whose length
// does not count that header. As in DbtFile, write() appends and flush() brings the file header up
// to date.
class FptFile final : public MemoFile {
  public:
    explicit FptFile(File file) : file_(std::move(file)) {}

    Status load() {
        if (file_.size() < 8) return corrupt(file_.path(), "memo header truncated");
        unsigned char h[8];
        if (Status s = file_.read(0, h, sizeof h); !s.ok()) return s;
        next_ = be32(h);
        block_ = be16(h + 6);
        // Refused, where a DBT file falls back to 512: block_ is a divisor in blocks_for() and
        // places each memo.
        if (block_ == 0) return corrupt(file_.path(), "memo block size 0");
        return {};
    }
    Status init() {
        std::string h(kFptHeader, '\0');
        block_ = kFptNewBlock;
        // 512 / 64 gives 8, the first block after the header.
        next_ = kFptHeader / block_;
        put_be32(bytes(h), next_);
        put_be16(bytes(h) + 6, block_);
        return file_.write(0, h.data(), h.size());
    }

    Result<std::string> read(std::uint32_t block) const override {
        const std::uint64_t at = static_cast<std::uint64_t>(block) * block_;
        if (block == 0 || at + 8 > file_.size())
            return corrupt(file_.path(), "memo block past the end of the file");
        unsigned char h[8];
        if (Status s = file_.read(at, h, sizeof h); !s.ok()) return s;
        const std::uint32_t length = be32(h + 4);
        // Cannot go below zero, as at + 8 was checked against the size above. Comparing before the
        // string is made keeps a bad length from causing a huge allocation.
        if (length > file_.size() - at - 8)
            return corrupt(file_.path(), "memo length past the end of the file");
        std::string text(length, '\0');
        if (Status s = file_.read(at + 8, text.data(), text.size()); !s.ok()) return s;
        return text;
    }

    Result<std::uint32_t> write(std::string_view text) override {
        // The third value keeps text out of the 512-byte header even if next_ and the file size
        // are both too small: at least block 8 with 64-byte blocks, block 1 with 1024.
        std::uint32_t block =
            std::max({next_, blocks_for(file_.size(), block_), blocks_for(kFptHeader, block_)});
        std::string data(8, '\0');
        put_be32(bytes(data), 1);
        put_be32(bytes(data) + 4, static_cast<std::uint32_t>(text.size()));
        data += text;
        // With 64-byte blocks, 100 bytes of text and the header make 108, padded to 128, so next_
        // moves on by 2.
        data.resize(static_cast<std::size_t>(blocks_for(data.size(), block_)) * block_, '\0');
        if (Status s =
                file_.write(static_cast<std::uint64_t>(block) * block_, data.data(), data.size());
            !s.ok())
            return s;
        next_ = block + static_cast<std::uint32_t>(data.size() / block_);
        dirty_ = true;
        return block;
    }

    Status flush() override {
        if (!dirty_) return {};
        unsigned char h[4];
        put_be32(h, next_);
        // Only the next-block field is rewritten; the block size at offset 6 is untouched.
        if (Status s = file_.write(0, h, sizeof h); !s.ok()) return s;
        dirty_ = false;
        return {};
    }

  private:
    File file_;
    std::uint32_t block_ = kFptNewBlock;
    std::uint32_t next_ = 0;
    bool dirty_ = false;
};

}  // namespace

// The returned object owns the file and its lock. If load() fails, the object is destroyed on
// return, which closes the file.
Result<std::unique_ptr<MemoFile>> open_memo(const std::string& path, MemoKind kind,
                                            std::uint8_t version, Access access) {
    auto file = File::open(path, access);
    if (!file.ok()) return file.status();
    if (kind == MemoKind::Fpt) {
        auto fpt = std::make_unique<FptFile>(std::move(*file));
        if (Status s = fpt->load(); !s.ok()) return s;
        return std::unique_ptr<MemoFile>(std::move(fpt));
    }
    // These two table versions select the layout with a length header; any other version is read
    // as text ended by 0x1A.
    auto dbt = std::make_unique<DbtFile>(std::move(*file), version == 0x8B || version == 0xCB);
    if (Status s = dbt->load(); !s.ok()) return s;
    return std::unique_ptr<MemoFile>(std::move(dbt));
}

Result<std::unique_ptr<MemoFile>> create_memo(const std::string& path, MemoKind kind) {
    auto file = File::create(path);
    if (!file.ok()) return file.status();
    if (kind == MemoKind::Fpt) {
        auto fpt = std::make_unique<FptFile>(std::move(*file));
        if (Status s = fpt->init(); !s.ok()) return s;
        return std::unique_ptr<MemoFile>(std::move(fpt));
    }
    // A new DBT file gets the 0x1A layout with 512-byte blocks, so it must be reopened with a
    // version that selects the same layout.
    auto dbt = std::make_unique<DbtFile>(std::move(*file), false);
    if (Status s = dbt->init(); !s.ok()) return s;
    return std::unique_ptr<MemoFile>(std::move(dbt));
}

}  // namespace zk::dbf::detail
