# SPDX-License-Identifier: GPL-3.0-or-later
# Finds every third-party component once, for all modules. Imported targets:
#   ICU::uc ICU::i18n, Velquin::phonenumber, Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test,
#   GTest::gtest GTest::gtest_main GTest::gmock, benchmark::benchmark,
#   PkgConfig::poppler_qt6 PkgConfig::poppler_core PkgConfig::tesseract PkgConfig::libheif, TIFF::TIFF,
#   Velquin::gif, LibXml2::LibXml2, ZLIB::ZLIB, PkgConfig::xkbcommon,
#   PkgConfig::xcb_hotkeys (xcb with XKB and key symbols, xkbcommon-x11), PkgConfig::xcb_xtest,
#   Qt6::Network Qt6::Svg, PkgConfig::sodium.
#   PkgConfig::xcb_desktop (xcb with XFixes, Shape and XInput, for the desktop adapters).
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
find_package(Threads REQUIRED)

find_path(PHONENUMBER_INCLUDE_DIR phonenumbers/phonenumbermatcher.h REQUIRED)
find_library(PHONENUMBER_LIBRARY phonenumber REQUIRED)
find_package(Protobuf REQUIRED)
add_library(Velquin::phonenumber INTERFACE IMPORTED)
target_include_directories(Velquin::phonenumber INTERFACE ${PHONENUMBER_INCLUDE_DIR})
target_link_libraries(Velquin::phonenumber INTERFACE ${PHONENUMBER_LIBRARY} protobuf::libprotobuf)

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets DBus Network Svg Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(poppler_qt6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(poppler_core REQUIRED IMPORTED_TARGET poppler)
pkg_check_modules(tesseract REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(libheif REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(xkbcommon REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(xcb_hotkeys REQUIRED IMPORTED_TARGET xcb xcb-xkb xcb-keysyms xkbcommon-x11)
pkg_check_modules(xcb_xtest REQUIRED IMPORTED_TARGET xcb-xtest)
pkg_check_modules(sodium REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(xcb_desktop REQUIRED IMPORTED_TARGET xcb xcb-xfixes xcb-shape xcb-xinput)
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
add_library(Velquin::gif INTERFACE IMPORTED)
target_include_directories(Velquin::gif INTERFACE ${GIF_INCLUDE_DIRS})
target_link_libraries(Velquin::gif INTERFACE ${GIF_LIBRARIES})
find_package(LibXml2 REQUIRED)
find_package(ZLIB REQUIRED)

find_package(benchmark REQUIRED)
if(VELQUIN_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
