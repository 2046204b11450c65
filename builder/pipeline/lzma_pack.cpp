// The XZ delta archive: liblzma's multi-threaded encoder between a local header and a central directory.
#include "builder/pipeline/lzma_pack.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <lzma.h>

#include "package/zip_member.h"
#include "platform/file.h"
#include "platform/little_endian.h"

namespace pipeline {

namespace {

constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50u;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50u;
constexpr std::uint16_t kVersionXz = 63;  // 6.3: the APPNOTE that names method 95
constexpr std::size_t kBufferSize = 1u << 20;
constexpr std::uint32_t kLevel = 9;
// The encoder returns at least this often, so the window stays alive between blocks.
constexpr std::uint32_t kEncoderTimeoutMs = 100;

struct MemberFields {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::string name;
};

// Now, in the MS-DOS form of ZIP time stamps (local time, two-second steps, from 1980).
void StampNow(MemberFields* fields) {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local || local->tm_year < 80) {
        fields->date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    fields->time = static_cast<std::uint16_t>(local->tm_hour << 11 | local->tm_min << 5 | local->tm_sec / 2);
    fields->date =
        static_cast<std::uint16_t>((local->tm_year - 80) << 9 | (local->tm_mon + 1) << 5 | local->tm_mday);
}

// The fields a local and a central header share, from "version needed" to the name length.
void PutSharedFields(std::vector<std::uint8_t>* out, const MemberFields& f) {
    const std::size_t at = out->size();
    out->resize(at + 26);
    std::uint8_t* p = out->data() + at;
    platform::StoreLe16(p, kVersionXz);
    platform::StoreLe16(p + 2, 0);  // flags: no descriptor, not encrypted
    platform::StoreLe16(p + 4, package::kZipMethodXz);
    platform::StoreLe16(p + 6, f.time);
    platform::StoreLe16(p + 8, f.date);
    platform::StoreLe32(p + 10, f.crc);
    platform::StoreLe32(p + 14, f.packedSize);
    platform::StoreLe32(p + 18, f.size);
    platform::StoreLe16(p + 22, static_cast<std::uint16_t>(f.name.size()));
    platform::StoreLe16(p + 24, 0);  // no extra field
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    out->resize(out->size() + 4);
    platform::StoreLe32(out->data() + out->size() - 4, v);
}

void Put16(std::vector<std::uint8_t>* out, std::uint16_t v) {
    out->resize(out->size() + 2);
    platform::StoreLe16(out->data() + out->size() - 2, v);
}

void PutName(std::vector<std::uint8_t>* out, const std::string& name) {
    for (const char c : name) out->push_back(static_cast<std::uint8_t>(c));
}

std::vector<std::uint8_t> LocalHeader(const MemberFields& f) {
    std::vector<std::uint8_t> out;
    Put32(&out, package::kZipLocalHeaderSignature);
    PutSharedFields(&out, f);
    PutName(&out, f.name);
    return out;
}

std::vector<std::uint8_t> CentralDirectory(const MemberFields& f) {
    std::vector<std::uint8_t> out;
    Put32(&out, kCentralHeaderSignature);
    Put16(&out, kVersionXz);  // made by: MS-DOS attributes, APPNOTE 6.3
    PutSharedFields(&out, f);
    Put16(&out, 0);  // comment length
    Put16(&out, 0);  // disk number
    Put16(&out, 0);  // internal attributes
    Put32(&out, 0);  // external attributes
    Put32(&out, 0);  // the local header stands at the archive's start
    PutName(&out, f.name);
    const auto directorySize = static_cast<std::uint32_t>(out.size());
    Put32(&out, kEndRecordSignature);
    Put16(&out, 0);  // this disk
    Put16(&out, 0);  // the directory's disk
    Put16(&out, 1);  // members on this disk
    Put16(&out, 1);  // members in all
    Put32(&out, directorySize);
    Put32(&out, static_cast<std::uint32_t>(package::kZipLocalHeaderSize + f.name.size() + f.packedSize));
    Put16(&out, 0);  // no comment
    return out;
}

// The encoder for a file of this size: level 9, a dictionary no larger than a block or
// the file, a CRC-32 per block, one thread per block up to the processors.
lzma_ret StartEncoder(lzma_stream* strm, std::uint64_t size, lzma_options_lzma* lzma, lzma_filter* filters) {
    if (lzma_lzma_preset(lzma, kLevel)) return LZMA_OPTIONS_ERROR;
    const std::uint64_t reach = std::max<std::uint64_t>(std::min(size, kXzBlockSize), LZMA_DICT_SIZE_MIN);
    lzma->dict_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(lzma->dict_size, reach));
    filters[0] = {LZMA_FILTER_LZMA2, lzma};
    filters[1] = {LZMA_VLI_UNKNOWN, nullptr};

    lzma_mt mt {};
    mt.filters = filters;
    mt.check = LZMA_CHECK_CRC32;
    mt.block_size = kXzBlockSize;
    mt.timeout = kEncoderTimeoutMs;
    const std::uint64_t blocks = std::max<std::uint64_t>(1, (size + kXzBlockSize - 1) / kXzBlockSize);
    const std::uint64_t processors = std::max<std::uint32_t>(1, lzma_cputhreads());
    mt.threads = static_cast<std::uint32_t>(std::min(blocks, processors));
    // Fewer threads rather than a machine that pages: a quarter of its memory.
    const std::uint64_t memory = lzma_physmem();
    mt.memlimit_threading = memory != 0 ? memory / 4 : std::numeric_limits<std::uint64_t>::max();
    return lzma_stream_encoder_mt(strm, &mt);
}

class Encoder {
public:
    ~Encoder() { lzma_end(&strm_); }
    lzma_stream* get() { return &strm_; }

private:
    lzma_stream strm_ = LZMA_STREAM_INIT;
};

bool Pack(platform::File& in, platform::File& out, std::uint64_t size, MemberFields* fields,
          delta::ProgressBar& bar) {
    lzma_options_lzma lzma {};
    lzma_filter filters[2];
    Encoder encoder;
    lzma_stream* strm = encoder.get();
    if (StartEncoder(strm, size, &lzma, filters) != LZMA_OK) return false;

    std::unique_ptr<std::uint8_t[]> inBuffer(new (std::nothrow) std::uint8_t[kBufferSize]);
    std::unique_ptr<std::uint8_t[]> outBuffer(new (std::nothrow) std::uint8_t[kBufferSize]);
    if (!inBuffer || !outBuffer) return false;
    // The bar counts thousands of bytes, so any size below 4 GiB fits its range.
    bar.SetRange(0, static_cast<std::int32_t>(size / 1000));
    bar.SetPosition(0);

    std::uint32_t crc = 0;
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    lzma_action action = LZMA_RUN;
    strm->next_out = outBuffer.get();
    strm->avail_out = kBufferSize;
    for (;;) {
        if (strm->avail_in == 0 && action == LZMA_RUN) {
            std::size_t got = 0;
            if (in.Read(inBuffer.get(), kBufferSize, &got) != platform::kOk) return false;
            if (got == 0) {
                action = LZMA_FINISH;
            } else {
                crc = lzma_crc32(inBuffer.get(), got, crc);
                read += got;
                strm->next_in = inBuffer.get();
                strm->avail_in = got;
            }
        }
        const lzma_ret status = lzma_code(strm, action);
        if (strm->avail_out == 0 || status == LZMA_STREAM_END) {
            const std::size_t n = kBufferSize - strm->avail_out;
            if (out.Write(outBuffer.get(), n) != platform::kOk) return false;
            written += n;
            strm->next_out = outBuffer.get();
            strm->avail_out = kBufferSize;
        }
        if (status == LZMA_STREAM_END) break;
        if (status != LZMA_OK) return false;
        std::uint64_t consumed = 0;
        std::uint64_t produced = 0;
        lzma_get_progress(strm, &consumed, &produced);
        bar.SetPosition(static_cast<std::int32_t>(consumed / 1000));
        bar.DispatchEvents();
    }
    // The file changed under us, or the member would need ZIP64, which the patcher does not read.
    if (read != size || written > std::numeric_limits<std::uint32_t>::max()) return false;
    fields->crc = crc;
    fields->size = static_cast<std::uint32_t>(size);
    fields->packedSize = static_cast<std::uint32_t>(written);
    bar.SetPosition(static_cast<std::int32_t>(size / 1000));
    return true;
}

bool WriteArchive(const std::string& archivePath, const std::string& filePath, delta::ProgressBar& bar) {
    platform::File in;
    std::uint64_t size = 0;
    if (in.Open(filePath, platform::File::Mode::Read) != platform::kOk || in.Size(&size) != platform::kOk ||
        size > std::numeric_limits<std::uint32_t>::max())
        return false;
    MemberFields fields;
    fields.name = platform::FileNamePart(filePath);
    if (fields.name.size() > std::numeric_limits<std::uint16_t>::max()) return false;
    StampNow(&fields);

    platform::File out;
    if (out.Open(archivePath, platform::File::Mode::CreateAlways) != platform::kOk) return false;
    // The local header first with the sizes still open, then the data, then the header again.
    const std::vector<std::uint8_t> placeholder = LocalHeader(fields);
    if (out.Write(placeholder.data(), placeholder.size()) != platform::kOk) return false;
    if (!Pack(in, out, size, &fields, bar)) return false;
    const std::vector<std::uint8_t> header = LocalHeader(fields);
    const std::vector<std::uint8_t> directory = CentralDirectory(fields);
    return out.Seek(0) == platform::kOk && out.Write(header.data(), header.size()) == platform::kOk &&
           out.SeekToEnd() == platform::kOk && out.Write(directory.data(), directory.size()) == platform::kOk;
}

}  // namespace

bool WriteXzArchive(const std::string& archivePath, const std::string& filePath, delta::ProgressBar& bar) {
    if (WriteArchive(archivePath, filePath, bar)) return true;
    (void)platform::RemoveFile(archivePath);
    return false;
}

}  // namespace pipeline
