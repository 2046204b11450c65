// Extract member: opens both files, runs the member reader, and reports failures the patcher's way.
#include "patcher/extract.h"

#include "patcher/member_reader.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/text.h"  // Utf8Prefix

namespace patcher {

namespace {

// Copies one member of the patch program into an output file. ExtractMember opens both files,
// moves the input to the member's offset and lets ReadMember pull bytes through FileSource and
// push the result through FileSink, while warnings go to BoxNotices. The platform's last-error
// value is shared state: it is cleared at the start, and Failure turns it into the returned code.
class FileSource : public ByteSource {
public:
    explicit FileSource(platform::File& file) : file_(file) {}
    bool Read(unsigned char* buffer, std::size_t n, std::size_t* got) override {
        return file_.Read(buffer, n, got) == platform::kOk;
    }

private:
    platform::File& file_;
};

// Passes decoded bytes to the file while counting down the room left. A chunk that does not fit is
// refused whole: with a limit of 100 and 60 bytes written, a chunk of 41 writes nothing.
class FileSink : public ByteSink {
public:
    FileSink(platform::File& file, std::uint64_t limit) : file_(file), room_(limit) {}
    bool Write(const unsigned char* data, std::size_t n) override {
        if (n > room_) {
            platform::SetLastError(platform::kOk);  // no system error: the member is too large
            return false;
        }
        room_ -= n;
        return file_.Write(data, n) == platform::kOk;
    }

private:
    platform::File& file_;
    std::uint64_t room_;
};

constexpr char kReaderFailure[] = "Error: Entpacken\n";

// The failure and warning boxes all pass through here, so the quiet flag is tested in this one
// place.
void ShowBox(const ExtractRequest& request, const std::string& caption, const std::string& text,
             platform::BoxIcon icon) {
    if (request.quiet) return;
    platform::BoxRequest box;
    box.caption = caption;
    box.text = text;
    box.icon = icon;
    platform::ShowMessageBox(box);
}

// The reader's own boxes carry the program's name, as the application's boxes do.
class BoxNotices : public ReaderNotices {
public:
    explicit BoxNotices(const ExtractRequest& request) : request_(request) {}
    void Warn(const std::string& text) override {
        ShowBox(request_, platform::BaseName(request_.ownPath), text, platform::BoxIcon::Warning);
    }

private:
    const ExtractRequest& request_;
};

// The caught failure: one box unless the system says access denied or sharing violation.
ExtractResult Failure(ExtractResult result, const ExtractRequest& request, const std::string& text,
                      const std::string& diagnostics) {
    const platform::ErrorCode code = platform::LastError();
    if (code != platform::kErrAccessDenied && code != platform::kErrSharingViolation)
        ShowBox(request, kCaptionExtractError, "Patch " + platform::Utf8Prefix(text + diagnostics, kFailureMessageLimit),
                platform::BoxIcon::Error);
    return result;
}

}  // namespace

ExtractResult ExtractMember(const ExtractRequest& request) {
    const std::string outputPath =
        platform::WithTrailingSeparator(request.directory) + platform::FileNamePart(request.outputName);
    if (request.offset == 0) {
        platform::SetLastError(platform::kOk);
        return ExtractResult::kNoMember;
    }
    platform::SetLastError(platform::kOk);
    std::string diagnostics;

    platform::File own;
    if (own.Open(request.ownPath, platform::File::Mode::Read) != platform::kOk)
        return Failure(ExtractResult::kSourceNotOpened, request, "Quelldatei l\u00e4sst sich nicht \u00f6ffen",
                       diagnostics);
    platform::File output;
    if (output.Open(outputPath, platform::File::Mode::CreateAlways) != platform::kOk)
        return Failure(ExtractResult::kOutputNotCreated, request, "Zieldatei l\u00e4sst sich nicht \u00f6ffen",
                       diagnostics);
    if (own.Seek(request.offset) != platform::kOk) {
        ShowBox(request, kCaptionExtractError, "Fileposition lie\u00df sich nicht finden!", platform::BoxIcon::Error);
        return ExtractResult::kSeekFailed;
    }

    FileSource source(own);
    FileSink sink(output, request.limit);
    BoxNotices notices(request);
    const MemberResult result = ReadMember(source, sink, notices, &diagnostics);
    own.Close();
    output.Close();
    if (result != MemberResult::kOk) return Failure(ExtractResult::kMemberFailed, request, kReaderFailure, diagnostics);
    return ExtractResult::kOk;
}

void ShowPayloadFailure(bool quiet) {
    ExtractRequest request;
    request.quiet = quiet;
    ShowBox(request, kCaptionExtractError, std::string("Patch ") + kReaderFailure, platform::BoxIcon::Error);
}

}  // namespace patcher
