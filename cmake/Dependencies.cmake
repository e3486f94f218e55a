# Every outside library is found once here, as a global imported target,
# so any module can link it without finding it again.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

macro(tw_pkg name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
endmacro()

tw_pkg(glib glib-2.0 gio-2.0 gobject-2.0)
tw_pkg(gtk gtk+-3.0)
tw_pkg(appindicator ayatana-appindicator3-0.1)
tw_pkg(cairo cairo)
tw_pkg(pango pangocairo)
tw_pkg(pugixml pugixml)
tw_pkg(jsoncpp jsoncpp)
tw_pkg(curl libcurl)
tw_pkg(avutil libavutil)
tw_pkg(avcodec libavcodec)
tw_pkg(avformat libavformat)
tw_pkg(avfilter libavfilter)
tw_pkg(avdevice libavdevice)
tw_pkg(swresample libswresample)
tw_pkg(swscale libswscale)
tw_pkg(soundtouch soundtouch)
tw_pkg(sbsms sbsms)
tw_pkg(webrtc_audio webrtc-audio-processing)
tw_pkg(fluidsynth fluidsynth)
tw_pkg(cdio libcdio libcdio_cdda libcdio_paranoia)
tw_pkg(magickpp Magick++)
# PNG palettes: the quantizer and the writer of its result
tw_pkg(imagequant imagequant)
tw_pkg(png libpng)
# colour profiles: pictures in other spaces are brought to sRGB
tw_pkg(lcms lcms2)
# cut OpenEXR pictures, which the picture library reads without a word
tw_pkg(openexr OpenEXR)
# test fixtures in codings the picture library does not write
tw_pkg(jpeg libjpeg)
find_package(OpenMP REQUIRED)
tw_pkg(gif libgif)
tw_pkg(lzma liblzma)
# the file managers' extension interfaces, and GModule for the tests that load the extensions
tw_pkg(nautilus_ext libnautilus-extension-4)
tw_pkg(thunarx thunarx-3)
tw_pkg(gmodule gmodule-2.0)

# Ghostscript ships no pkg-config file.
find_path(GS_INCLUDE_DIR ghostscript/iapi.h REQUIRED)
find_library(GS_LIBRARY gs REQUIRED)
add_library(ghostscript::gs UNKNOWN IMPORTED GLOBAL)
set_target_properties(ghostscript::gs PROPERTIES
  IMPORTED_LOCATION ${GS_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GS_INCLUDE_DIR})

# WebKitGTK: headers only. The web view binds the library at run time
# (platform/ui/web/WebKitLibrary), so a system without it still runs.
pkg_check_modules(webkit REQUIRED webkit2gtk-4.1)
add_library(webkit_headers INTERFACE IMPORTED GLOBAL)
set_target_properties(webkit_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${webkit_INCLUDE_DIRS}")
