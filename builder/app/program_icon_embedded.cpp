// The program's icon where programs carry no icon resources: the picture rendered at build time as
// a PNG of 32 x 32 pixels, carried by the generated .incbin source.
#include <wx/bitmap.h>

#include "builder/app/program_icon.h"

extern "C" {
extern const unsigned char qz_program_icon[];
extern const unsigned char qz_program_icon_end[];
}

namespace app {

wxIcon ProgramIcon() {
    const unsigned char* begin = qz_program_icon;
    const unsigned char* end = qz_program_icon_end;
    wxIcon icon;
    // A picture that was absent at build time is an empty run: no icon.
    if (end > begin) icon.CopyFromBitmap(wxBitmap::NewFromPNGData(begin, static_cast<std::size_t>(end - begin)));
    return icon;
}

}  // namespace app
