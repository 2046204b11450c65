// Authenticode signing through the system's signing interface (SignerSignEx of mssign32.dll).
//
// The certificate and key come from the PKCS#12 file through PFXImportCertStore; the key
// the import puts into a key container of the user is deleted again after the signing.
// The SDK declares the signer's structures in a header mingw-w64 lacks: they stand here,
// field by field as the system lays them out.
#include "platform/code_signing.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#include "platform/file.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {

struct SIGNER_FILE_INFO {
    DWORD cbSize;
    LPCWSTR pwszFileName;
    HANDLE hFile;
};
struct SIGNER_SUBJECT_INFO {
    DWORD cbSize;
    DWORD* pdwIndex;
    DWORD dwSubjectChoice;
    SIGNER_FILE_INFO* pSignerFileInfo;
};
struct SIGNER_CERT_STORE_INFO {
    DWORD cbSize;
    PCCERT_CONTEXT pSigningCert;
    DWORD dwCertPolicy;
    HCERTSTORE hCertStore;
};
struct SIGNER_CERT {
    DWORD cbSize;
    DWORD dwCertChoice;
    SIGNER_CERT_STORE_INFO* pCertStoreInfo;
    HWND hwnd;
};
struct SIGNER_SIGNATURE_INFO {
    DWORD cbSize;
    ALG_ID algidHash;
    DWORD dwAttrChoice;
    void* pAttrAuthcode;
    PCRYPT_ATTRIBUTES psAuthenticated;
    PCRYPT_ATTRIBUTES psUnauthenticated;
};
struct SIGNER_CONTEXT {
    DWORD cbSize;
    DWORD cbBlob;
    BYTE* pbBlob;
};
constexpr DWORD kSubjectFile = 1;          // SIGNER_SUBJECT_FILE
constexpr DWORD kCertFromStore = 2;        // SIGNER_CERT_STORE
constexpr DWORD kCertPolicyChain = 2;      // SIGNER_CERT_POLICY_CHAIN: the chain up to the root goes in
constexpr DWORD kNoAttributes = 0;         // SIGNER_NO_ATTR
constexpr DWORD kTimestampRfc3161 = 2;     // SIGNER_TIMESTAMP_RFC3161

using SignerSignExFn = HRESULT(WINAPI*)(DWORD, SIGNER_SUBJECT_INFO*, SIGNER_CERT*, SIGNER_SIGNATURE_INFO*, void*,
                                        LPCWSTR, PCRYPT_ATTRIBUTES, void*, SIGNER_CONTEXT**);
using SignerFreeSignerContextFn = HRESULT(WINAPI*)(SIGNER_CONTEXT*);
using SignerTimeStampEx2Fn = HRESULT(WINAPI*)(DWORD, SIGNER_SUBJECT_INFO*, LPCWSTR, ALG_ID, PCRYPT_ATTRIBUTES, void*,
                                              SIGNER_CONTEXT**);

std::string SystemText(DWORD code) { return ErrorText(static_cast<ErrorCode>(code)); }

bool ReadWholeFile(const std::string& path, std::vector<BYTE>* bytes) {
    File file;
    std::uint64_t size = 0;
    if (file.Open(path, File::Mode::Read) != kOk || file.Size(&size) != kOk || size > (64u << 20)) return false;
    bytes->resize(static_cast<std::size_t>(size));
    return size == 0 || file.ReadExact(bytes->data(), bytes->size()) == kOk;
}

// The certificate of the store that has a private key, or none.
PCCERT_CONTEXT CertificateWithKey(HCERTSTORE store) {
    PCCERT_CONTEXT cert = nullptr;
    while ((cert = CertEnumCertificatesInStore(store, cert)) != nullptr) {
        DWORD size = 0;
        if (CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
            return cert;  // the enumeration's reference passes to the caller
    }
    return nullptr;
}

// The key container the import made for the certificate goes again.
void DeleteImportedKey(PCCERT_CONTEXT cert) {
    DWORD size = 0;
    if (!CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size)) return;
    std::vector<BYTE> buffer(size);
    if (!CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, buffer.data(), &size)) return;
    const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(buffer.data());
    HCRYPTPROV provider = 0;
    (void)CryptAcquireContextW(&provider, info->pwszContainerName, info->pwszProvName, info->dwProvType,
                               (info->dwFlags & CRYPT_MACHINE_KEYSET) | CRYPT_DELETEKEYSET);
}

}  // namespace

const char* SigningToolName() { return "mssign32.dll"; }

SigningResult SignProgram(const SigningRequest& request, std::string* detail) {
    detail->clear();
    HMODULE signer = LoadLibraryW(L"mssign32.dll");
    if (!signer) return SigningResult::kToolMissing;
    const auto signEx = reinterpret_cast<SignerSignExFn>(reinterpret_cast<void*>(GetProcAddress(signer, "SignerSignEx")));
    const auto freeContext = reinterpret_cast<SignerFreeSignerContextFn>(
        reinterpret_cast<void*>(GetProcAddress(signer, "SignerFreeSignerContext")));
    const auto timeStamp = reinterpret_cast<SignerTimeStampEx2Fn>(
        reinterpret_cast<void*>(GetProcAddress(signer, "SignerTimeStampEx2")));
    if (!signEx) {
        FreeLibrary(signer);
        return SigningResult::kToolMissing;
    }

    std::vector<BYTE> pfx;
    if (!ReadWholeFile(request.certificate, &pfx)) {
        *detail = SystemText(GetLastError());
        FreeLibrary(signer);
        return SigningResult::kCertificateRefused;
    }
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(pfx.size()), pfx.data()};
    std::wstring password = Widen(request.password);
    HCERTSTORE store = PFXImportCertStore(&blob, password.c_str(), CRYPT_USER_KEYSET);
    SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
    if (!store) {
        *detail = SystemText(GetLastError());
        FreeLibrary(signer);
        return SigningResult::kCertificateRefused;
    }
    PCCERT_CONTEXT cert = CertificateWithKey(store);
    SigningResult outcome = SigningResult::kCertificateRefused;
    if (cert) {
        // The signature goes onto a copy: the program itself stays unsigned until it is replaced.
        (void)RemoveFile(request.signedProgram);
        const ErrorCode copied = CopyFileTo(request.program, request.signedProgram, true);
        const std::wstring target = Widen(request.signedProgram);
        SIGNER_FILE_INFO file{sizeof file, target.c_str(), nullptr};
        DWORD index = 0;
        SIGNER_SUBJECT_INFO subject{sizeof subject, &index, kSubjectFile, &file};
        SIGNER_CERT_STORE_INFO storeInfo{sizeof storeInfo, cert, kCertPolicyChain, store};
        SIGNER_CERT signerCert{sizeof signerCert, kCertFromStore, &storeInfo, nullptr};
        SIGNER_SIGNATURE_INFO signature{sizeof signature, CALG_SHA_256, kNoAttributes, nullptr, nullptr, nullptr};
        SIGNER_CONTEXT* context = nullptr;
        HRESULT hr = copied == kOk ? signEx(0, &subject, &signerCert, &signature, nullptr, nullptr, nullptr, nullptr,
                                            &context)
                                   : HRESULT_FROM_WIN32(copied);
        if (context && freeContext) freeContext(context);
        context = nullptr;
        if (SUCCEEDED(hr) && !request.timestampUrl.empty()) {
            const std::wstring url = Widen(request.timestampUrl);
            hr = timeStamp ? timeStamp(kTimestampRfc3161, &subject, url.c_str(), CALG_SHA_256, nullptr, nullptr,
                                       &context)
                           : E_NOTIMPL;
            if (context && freeContext) freeContext(context);
        }
        if (SUCCEEDED(hr)) {
            outcome = SigningResult::kSigned;
        } else {
            outcome = SigningResult::kFailed;
            *detail = SystemText(static_cast<DWORD>(hr));
            if (detail->empty()) {
                char hex[16];
                wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(hr));
                *detail = hex;
            }
            (void)RemoveFile(request.signedProgram);
        }
        DeleteImportedKey(cert);
        CertFreeCertificateContext(cert);
    }
    CertCloseStore(store, 0);
    FreeLibrary(signer);
    return outcome;
}

}  // namespace platform
