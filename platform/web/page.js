// The page's side of the game, run before the module starts: window.salon
// (what the page tells whoever watches it: status, trace, screenshots,
// saves), the saves folder on IndexedDB, the canvas fitting the window, the
// browser's back gesture, and the sound through Web Audio.

var salon = (window.salon = window.salon || {});
salon.status = 'loading';
salon.exitCode = null;
salon.trace = [];
salon.shots = {};
salon.firstFrameMs = null;
salon.synced = false;
// The text of a file in the page's file system, or null.
salon.readFile = function (path) {
  try {
    return FS.readFile(String(path), { encoding: 'utf8' });
  } catch (e) {
    return null;
  }
};

Module.salonPage = {
  say: function (text) {
    var line = document.getElementById('salon-message');
    if (line) {
      line.textContent = text;
      line.style.display = text ? 'block' : 'none';
    }
  },

  // The canvas as large as fits in the window: the whole window when it is
  // portrait (a phone, a tablet), a phone-shaped column when it is wider
  // (a laptop). Returns [css width, css height, device pixel ratio].
  fitCanvas: function (aspect) {
    var canvas = Module.canvas;
    var w = Math.max(1, window.innerWidth), h = Math.max(1, window.innerHeight);
    if (aspect > 0) {
      // The drawing buffer's own aspect (a script's window size).
      if (w / h > aspect) w = h * aspect;
      else h = w / aspect;
    } else if (w / h > 3 / 4) {
      w = (h * 9) / 16;
    }
    w = Math.floor(w);
    h = Math.floor(h);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    return [w, h, window.devicePixelRatio || 1];
  },

  canvasRect: function () {
    var r = Module.canvas.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  },

  // The back gesture (or the back button) pops an entry the page pushed; it
  // is pushed again at once, so every press reaches the game.
  catchBack: function (onBack) {
    history.pushState({ salon: true }, '');
    window.addEventListener('popstate', function () {
      history.pushState({ salon: true }, '');
      onBack();
    });
  },
};

// The writable folder /data on IndexedDB. One sync at a time: a sync asked
// for while one runs is made once that one ends (the later state wins).
Module.salonStorage = {
  busy: false,
  again: false,
  failed: false,

  // Loads the saves of the last visit into /data (or, with `reset`, wipes
  // them), then calls done().
  mount: function (reset, done) {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    var self = this;
    // With reset the empty folder is written over what IndexedDB holds.
    FS.syncfs(!reset, function (error) {
      if (error) self.fail('cannot ' + (reset ? 'wipe' : 'load') + ' the saves', error);
      else salon.synced = true;
      done();
    });
  },

  sync: function () {
    salon.synced = false;
    if (this.busy) {
      this.again = true;
      return;
    }
    this.busy = true;
    var self = this;
    FS.syncfs(false, function (error) {
      self.busy = false;
      if (error) self.fail('cannot store the saves', error);
      if (self.again) {
        self.again = false;
        self.sync();
      } else {
        salon.synced = !error;
      }
    });
  },

  fail: function (what, error) {
    // Said once: a browser without IndexedDB (a private window) fails every sync.
    if (this.failed) return;
    this.failed = true;
    console.error('salon: ' + what + ' in IndexedDB (' + error + '); progress lasts until the page closes');
  },
};

// Sound through Web Audio. Files are decoded once, by the browser, from the
// bytes in the file system; clips are named by the number the game gave
// them. The context starts suspended and resumes at the first tap or key
// (browsers allow sound only after one); effects asked for before that are
// dropped, the music starts with it.
Module.salonAudio = {
  ctx: null,
  clips: {}, // number -> {buffer, waiting: [callbacks], failed}
  musicGain: null,
  effectsGain: null,
  music: null, // the track's voice
  musicToken: 0,
  effects: {}, // id -> voice
  effectsPaused: false,

  init: function () {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    try {
      this.ctx = new Context();
    } catch (e) {
      return false;
    }
    this.musicGain = this.ctx.createGain();
    this.effectsGain = this.ctx.createGain();
    this.musicGain.connect(this.ctx.destination);
    this.effectsGain.connect(this.ctx.destination);
    var ctx = this.ctx;
    var kinds = ['pointerdown', 'mousedown', 'touchend', 'keydown'];
    var resume = function () {
      if (ctx.state !== 'running') ctx.resume();
      if (ctx.state === 'running')
        kinds.forEach(function (k) {
          document.removeEventListener(k, resume, true);
        });
    };
    kinds.forEach(function (k) {
      document.addEventListener(k, resume, true);
    });
    return true;
  },

  running: function () {
    return this.ctx && this.ctx.state === 'running';
  },

  // Calls ready(buffer) once the clip is decoded; never when it does not decode.
  clip: function (number, path, ready) {
    var clip = this.clips[number];
    if (!clip) {
      clip = this.clips[number] = { buffer: null, waiting: [], failed: false };
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        bytes = null;
      }
      var done = function (buffer) {
        clip.buffer = buffer;
        var waiting = clip.waiting;
        clip.waiting = [];
        waiting.forEach(function (f) {
          f(buffer);
        });
      };
      var failed = function () {
        clip.failed = true;
        clip.waiting = [];
        Module._salon_web_audio_failed(number);
      };
      if (!bytes) {
        failed();
      } else {
        // decodeAudioData takes the buffer over: hand it a copy of its own.
        this.ctx.decodeAudioData(bytes.slice().buffer, done, failed);
      }
    }
    if (clip.buffer) ready(clip.buffer);
    else if (!clip.failed) clip.waiting.push(ready);
  },

  // A playing sound that can pause where it is and go on from there.
  voice: function (buffer, output, loop, rate, pan, gain) {
    var ctx = this.ctx;
    var v = { buffer: buffer, loop: loop, rate: rate, offset: 0, startedAt: 0, source: null, ended: false };
    var node = output;
    if (gain !== 1) {
      var g = ctx.createGain();
      g.gain.value = gain;
      g.connect(node);
      node = g;
    }
    if (pan !== 0 && ctx.createStereoPanner) {
      var p = ctx.createStereoPanner();
      p.pan.value = pan;
      p.connect(node);
      node = p;
    }
    v.start = function () {
      var s = ctx.createBufferSource();
      s.buffer = buffer;
      s.loop = loop;
      s.playbackRate.value = rate;
      s.connect(node);
      s.onended = function () {
        if (v.source === s) {
          v.source = null;
          v.ended = true;
          if (v.onEnded) v.onEnded();
        }
      };
      v.startedAt = ctx.currentTime - v.offset / rate;
      s.start(0, v.offset);
      v.source = s;
    };
    v.pause = function () {
      if (!v.source) return;
      var played = (ctx.currentTime - v.startedAt) * rate;
      v.offset = loop ? played % buffer.duration : Math.min(played, buffer.duration);
      var s = v.source;
      v.source = null;
      s.stop();
    };
    v.stop = function () {
      v.pause();
      v.ended = true;
    };
    return v;
  },

  playMusic: function (number, path, loop, volume) {
    this.stopMusic();
    this.musicGain.gain.value = volume;
    var token = ++this.musicToken;
    var self = this;
    this.musicPaused = false;
    this.musicEnded = false;
    this.clip(number, path, function (buffer) {
      if (token !== self.musicToken) return;
      self.music = self.voice(buffer, self.musicGain, loop, 1, 0, 1);
      self.music.onEnded = function () {
        self.musicEnded = true;
      };
      if (!self.musicPaused) self.music.start();
    });
  },
  pauseMusic: function () {
    this.musicPaused = true;
    if (this.music) this.music.pause();
  },
  resumeMusic: function () {
    this.musicPaused = false;
    if (this.music && !this.music.source && !this.music.ended) this.music.start();
  },
  stopMusic: function () {
    ++this.musicToken;
    if (this.music) this.music.stop();
    this.music = null;
  },
  musicPlaying: function () {
    return !this.musicEnded;
  },
  setMusicVolume: function (volume) {
    this.musicGain.gain.value = volume;
  },

  playEffect: function (id, number, path, loop, rate, pan, gain, volume) {
    if (!this.running()) return;
    this.effectsGain.gain.value = volume;
    var self = this;
    this.clip(number, path, function (buffer) {
      var v = self.voice(buffer, self.effectsGain, loop, rate, pan, gain);
      v.onEnded = function () {
        delete self.effects[id];
      };
      self.effects[id] = v;
      if (self.effectsPaused) return;
      v.start();
    });
  },
  stopEffect: function (id) {
    var v = this.effects[id];
    if (!v) return;
    delete this.effects[id];
    v.stop();
  },
  stopAllEffects: function () {
    for (var id in this.effects) this.stopEffect(id);
  },
  pauseAllEffects: function () {
    this.effectsPaused = true;
    for (var id in this.effects) this.effects[id].pause();
  },
  resumeAllEffects: function () {
    this.effectsPaused = false;
    for (var id in this.effects) {
      var v = this.effects[id];
      if (!v.source && !v.ended) v.start();
    }
  },
  setEffectsVolume: function (volume) {
    this.effectsGain.gain.value = volume;
  },
  end: function () {
    this.stopMusic();
    this.stopAllEffects();
    if (this.ctx) this.ctx.close();
    this.ctx = null;
  },
};
