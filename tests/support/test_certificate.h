// A code-signing certificate made for one test: its own CA, the certificate and a PKCS#12 file with a password.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/commands.h"

namespace qztest {

struct TestCertificate {
    std::string caCertificate;  // PEM, for osslsigncode verify -CAfile
    std::string pkcs12;         // certificate, key and CA
    std::string passwordFile;   // the password alone, no line break
    std::string password;
};

// Makes the CA, a code-signing certificate it issues and the PKCS#12 file in folder with
// openssl. False when openssl is missing or fails (its output is in folder/openssl.log).
inline bool MakeTestCertificate(const std::string& folder, TestCertificate* out) {
    const std::string f = folder + "/";
    out->caCertificate = f + "ca.crt";
    out->pkcs12 = f + "signer.p12";
    out->passwordFile = f + "signer.pass";
    out->password = "Kennwort des Tests";
    const std::string log = " >>" + Quote(f + "openssl.log") + " 2>&1";
    const std::string commands =
        "cd " + Quote(folder) + " && " +
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 30 -subj '/CN=QzPatch Test CA'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign" + log + " && " +
        "openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj '/CN=Olvenar Test'" + log +
        " && printf 'basicConstraints=CA:FALSE\\nkeyUsage=critical,digitalSignature\\nextendedKeyUsage=codeSigning\\n'"
        " > signer.ext && " +
        "openssl x509 -req -in signer.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out signer.crt -days 30"
        " -extfile signer.ext" + log + " && " +
        "openssl pkcs12 -export -out signer.p12 -inkey signer.key -in signer.crt -certfile ca.crt -passout " +
        Quote("pass:" + out->password) + log + " && printf %s " + Quote(out->password) + " > signer.pass";
    return Installed("openssl") && std::system(commands.c_str()) == 0;
}

}  // namespace qztest
