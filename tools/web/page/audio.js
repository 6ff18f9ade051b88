// Browsers keep a page's sound off until the player acts: SDL's audio asks for this helper,
// which the compiler's own library lacks, to start the sound at the first click or key.
function autoResumeAudioContext(context, elements) {
  var targets = elements || [document, Module.canvas];
  var resume = function () {
    if (context.state === 'suspended') context.resume();
  };
  ['keydown', 'mousedown', 'pointerdown', 'touchstart'].forEach(function (event) {
    targets.forEach(function (target) {
      if (target) target.addEventListener(event, resume, { once: true });
    });
  });
}

// SDL's audio also calls back into the program through this helper of the newer libraries.
function dynCall(signature, pointer, args) {
  return getWasmTableEntry(pointer).apply(null, args || []);
}
