// libFuzzer program: a help file of arbitrary bytes through the catalogue, topic reading, the
// "its:" objects, page text, titles and the print-all document.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/chm/help_file.h"
#include "viewer/search/page_text.h"
#include "viewer/search/print_all.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // chmlib opens files by name: the bytes go into an anonymous file reached through /proc.
    const int fd = memfd_create("help", MFD_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    viewer::HelpFile file;
    if (file.Open(path)) {
        std::vector<std::string> catalogue;
        (void)file.ListTopics(&catalogue);
        viewer::PrintAllDocument doc(path);
        std::size_t read = 0;
        for (const std::string& entry : catalogue) {
            if (++read > 64) break;  // a directory of thousands of names adds nothing here
            std::string page;
            if (file.ReadTopic(entry, &page) != viewer::TopicResult::Ok) continue;
            if (page.find('\0') != std::string::npos) std::abort();  // a topic's text ends at its zero byte
            (void)viewer::PageText(page);
            (void)viewer::PageTitle(page);
            doc.AddTopic(page);
        }
        (void)doc.Build();
        std::string bytes;
        (void)file.ReadObject("/#SYSTEM", &bytes);
    }
    close(fd);
    return 0;
}
