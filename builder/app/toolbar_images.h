// The main window's command images (XPM, 18 x 16, magenta as the transparent colour).
#pragma once

namespace app {

constexpr int kImageWidth = 18;
constexpr int kImageHeight = 16;

extern const char* const kNewImage[];
extern const char* const kOpenImage[];
extern const char* const kSaveImage[];
extern const char* const kAboutImage[];
extern const char* const kSettingsImage[];
extern const char* const kBuildImage[];
extern const char* const kRunImage[];

}  // namespace app
