// Browsers keep a page's sound off until the player acts. SDL's audio hands its context to
// this helper, which the compiler's own library lacks; the page starts and stops the sound.
function autoResumeAudioContext(context) {
  Module.audioContext = context;
  if (Module.onAudioContext) Module.onAudioContext(context);
}

// SDL's audio also calls back into the program through this helper of the newer libraries.
function dynCall(signature, pointer, args) {
  return getWasmTableEntry(pointer).apply(null, args || []);
}
