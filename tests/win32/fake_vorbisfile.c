/* A stand-in for the vorbisfile DLL, to show which file of that name gets
   loaded: it exports the four entry points the engine resolves (the last one
   left out when built with INCOMPLETE), none of which decodes anything. */
__declspec(dllexport) int ov_clear(void* file) {
  (void)file;
  return 0;
}
__declspec(dllexport) int ov_open_callbacks(void) { return -132; /* not Vorbis */ }
__declspec(dllexport) int ov_pcm_seek(void) { return -131; }
#ifndef INCOMPLETE
__declspec(dllexport) long ov_read(void) { return 0; }
#endif
