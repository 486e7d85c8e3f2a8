// The browser build compiles the implementations of the header-only libraries here, once; the
// desktop links Debian's builds of them instead. tiny_gltf.h brings stb_image and stb_image_write.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
#include <stb/stb_truetype.h>
