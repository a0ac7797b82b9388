// tinygltf's implementation, compiled into the model fuzz target with its instrumentation. No
// image decoding and no image writing (scripts/fuzz-models defines TINYGLTF_NO_STB_IMAGE and
// TINYGLTF_NO_STB_IMAGE_WRITE for every file of the target): the reader skips pictures.
#define TINYGLTF_IMPLEMENTATION


#include <tiny_gltf.h>
