// Composing and saving the patch script (the builder's half).
#include "package/script.h"

#include "platform/encoding.h"
#include "platform/file.h"

namespace package {

namespace {

// Builds the whole script in memory and saves it as a separate step. ComposePatchScript emits the
// header and then one line per key through AddLine, which escapes line breaks before converting
// the UTF-8 value to CP1252. SavePatchScript takes the finished bytes and does not look into them.
void AddLine(std::string* out, const char* key, const std::string& utf8Value) {
    *out += key;
    *out += '=';
    *out += platform::Utf8ToCp1252(EscapeScriptValue(utf8Value));
    *out += "\r\n";
}

// "%lu" of a 32-bit checksum.
std::string Decimal(std::uint32_t v) {
    // Ten digits are enough for 4294967295. They are filled in from the end, and the loop runs
    // once even for 0, giving "0".
    char text[12];
    char* p = text + sizeof text;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return std::string(p, text + sizeof text);
}

}  // namespace

std::string EscapeScriptValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string ComposePatchScript(const PatchScriptValues& values) {
    std::string out = "[main]\r\n";
    AddLine(&out, kKeyType, std::to_string(values.type));
    AddLine(&out, kKeyReg, values.reg);
    AddLine(&out, kKeyFixPath, values.fixpath);
    AddLine(&out, kKeyInstallDir, values.installdir);
    AddLine(&out, kKeyFileName, values.filename);
    AddLine(&out, kKeyOldCrc, Decimal(values.oldCrc));
    AddLine(&out, kKeyNewCrc, Decimal(values.newCrc));
    // An empty text still gets its line, so N stays equal to the index.
    for (std::size_t n = 0; n < values.messages.size(); ++n)
        AddLine(&out, MessageKey(static_cast<int>(n)).c_str(), values.messages[n]);
    return out;
}

platform::ErrorCode SavePatchScript(const std::string& path, const std::string& bytes) {
    // The removal's result is dropped; the open below decides the outcome.
    if (platform::Exists(path)) (void)platform::RemoveFile(path);
    platform::File f;
    platform::ErrorCode e = f.Open(path, platform::File::Mode::CreateNew);
    if (e != platform::kOk) return e;
    return f.Write(bytes.data(), bytes.size());
}

}  // namespace package
