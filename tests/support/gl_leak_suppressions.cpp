// The system's GL driver and the X libraries that SDL loads keep a few allocations until the
// process ends; they are not ours to free. SDL and Mesa unload those libraries on shutdown,
// which would leave the leak report without a module name to match, so the tests keep them
// loaded.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n"
         "leak:libX11-xcb.so\n"
         "leak:libxcb\n"
         "leak:libXext.so\n"
         "leak:libXcursor.so\n"
         "leak:libXi.so\n"
         "leak:libXrandr.so\n"
         "leak:libXss.so\n"
         "leak:libXxf86vm.so\n"
         "leak:libXfixes.so\n"
         "leak:libxkbcommon.so\n"
         "leak:libdbus-1.so\n";
}

namespace {
struct KeepSystemLibrariesLoaded {
  KeepSystemLibrariesLoaded() {
    for (const char* lib : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXrandr.so.2",
                            "libXss.so.1", "libXxf86vm.so.1", "libXfixes.so.3", "libxkbcommon.so.0", "libdbus-1.so.3",
                            "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
} keep;
}  // namespace
