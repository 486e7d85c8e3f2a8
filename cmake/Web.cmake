# The browser build (emcmake cmake ..., see web.sh): emscripten's libc and libc++, WebGL2 and its
# OpenAL; the header-only libraries come from Debian's headers through one include folder of the
# build that holds only them (all of /usr/include would shadow emscripten's libc).
set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(entry nlohmann fmt glm stb tiny_gltf.h stb/stb_image.h stb/stb_image_write.h)
  get_filename_component(link_name "${entry}" NAME)
  if(NOT EXISTS "/usr/include/${entry}")
    message(FATAL_ERROR "/usr/include/${entry} is missing: run ./setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${entry}" "${web_include}/${link_name}" SYMBOLIC)
endforeach()

# Catching exceptions needs it (emscripten's default aborts on a throw); smaller than -fexceptions.
add_compile_options(-fwasm-exceptions)
# Its clang finds the coroutines in std::experimental (platform/routine/Coroutine.h) and says so.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

include_directories(SYSTEM "${web_include}")
add_compile_definitions(FMT_HEADER_ONLY)
add_library(web_third_party STATIC "${CMAKE_SOURCE_DIR}/cmake/web/HeaderLibraries.cpp")
# Quieter: third-party code is not ours to warn about.
target_compile_options(web_third_party PRIVATE -w)

# The names the rest of the build links, standing for the same libraries.
foreach(name fmt::fmt nlohmann_json::nlohmann_json glm::glm PkgConfig::STB TinyGLTF::TinyGLTF PkgConfig::OPENAL
             PkgConfig::GLES PkgConfig::EGL PkgConfig::SDL2)
  add_library(${name} INTERFACE IMPORTED)
endforeach()
target_link_libraries(PkgConfig::STB INTERFACE web_third_party)
target_link_libraries(TinyGLTF::TinyGLTF INTERFACE web_third_party)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE "${web_include}/stb")
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Where the page finds its files: one packed file holds the assets and the font.
set(CLINIC_ASSETS_DIR "/assets")
set(CLINIC_FONT_FILE "/fonts/DejaVuSans-Bold.ttf")
set(CLINIC_HOST_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")

# Files the desktop has and the browser has not: SQLite, EGL, the SDL window.
set(CLINIC_EXCLUDE_REGEX "/(SqliteStore|StoreFile|FileQuarantine|OffscreenContext|OffscreenFrontEnd|WindowFrontEnd|SdlInput)\\.cpp$")
