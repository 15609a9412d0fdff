// The system's GL driver and X libraries keep a few allocations until the process ends; they
// are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n"
         "leak:libdbus-1.so\n"
         "leak:libSDL2\n";
}
