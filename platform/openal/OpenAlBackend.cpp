#include "platform/openal/OpenAlBackend.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/log/Log.h"

namespace openride {

namespace {
// Our world is left-handed (z forward), OpenAL's right-handed: z turns round.
void flip(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}
// One-shots that can overlap before the oldest is cut (a crash of many impacts).
constexpr std::size_t kMaxOneShots = 32;

// The sound library probes its backends when it opens a device; on a machine
// without a sound card ALSA prints a dozen lines of errors to stderr on every
// run. Those lines go to the debug log, and one warning of ours says there is
// no device. ALSA is reached as the sound library reaches it, at run time, so
// that it is no build dependency of the game.
void alsaMessage(const char* file, int line, const char* function, int /*err*/, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log::debug("audio: ALSA ", file, ":", line, " (", function, ") ", text);
}

void quietenDeviceProbes() {
  static bool done = false;
  if (done) return;
  done = true;
  // The library's own "(EE)" lines say the same as ours; ALSOFT_LOGLEVEL set
  // by the user still wins.
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  // Kept loaded for the process: the sound library calls into the same copy.
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(alsaMessage);
}
}  // namespace

std::unique_ptr<OpenAlBackend> OpenAlBackend::open() {
  quietenDeviceProbes();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    log::warn("audio: no sound device; playing silently");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    log::warn("audio: cannot create a context on the sound device; playing silently");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  log::info("audio: ", alcGetString(device, ALC_DEVICE_SPECIFIER));
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context));
}

OpenAlBackend::~OpenAlBackend() {
  for (auto& [id, src] : voices_) alDeleteSources(1, &src);
  for (ALuint s : oneShots_) alDeleteSources(1, &s);
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

ALuint OpenAlBackend::buffer(const audio::AudioClipPtr& clip) {
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) return it->second.id;
  ALuint b = 0;
  alGenBuffers(1, &b);
  alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
               static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
  buffers_[clip.get()] = {clip, b};
  return b;
}

audio::AudioBackend::VoiceId OpenAlBackend::createVoice() {
  ALuint s = 0;
  alGenSources(1, &s);
  VoiceId id = nextVoice_++;
  voices_[id] = s;
  return id;
}

void OpenAlBackend::destroyVoice(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  alSourceStop(it->second);
  alDeleteSources(1, &it->second);
  voices_.erase(it);
}

void OpenAlBackend::start(VoiceId voice, const audio::AudioClipPtr& clip, bool loop, double offset) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !clip) return;
  ALuint s = it->second;
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer(clip)));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
  alSourcePlay(s);
}

void OpenAlBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) alSourceStop(it->second);
}

void OpenAlBackend::apply(ALuint s, const audio::VoiceParams& p) {
  alSourcef(s, AL_GAIN, std::max(0.f, p.gain));
  alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.05f, 8.f));  // OpenAL refuses a zero or negative pitch
  alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
  ALfloat pos[3] = {0, 0, 0};
  if (p.spatial) flip(p.position, pos);
  alSourcefv(s, AL_POSITION, pos);
  alSourcef(s, AL_REFERENCE_DISTANCE, std::max(0.01f, p.minDistance));
  alSourcef(s, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
  alSourcef(s, AL_ROLLOFF_FACTOR, p.spatial ? 1.f : 0.f);
}

void OpenAlBackend::setParams(VoiceId voice, const audio::VoiceParams& params) {
  auto it = voices_.find(voice);
  if (it != voices_.end()) apply(it->second, params);
}

std::size_t OpenAlBackend::oneShotsPlaying() {
  std::erase_if(oneShots_, [](ALuint s) {
    ALint state = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return false;
    alDeleteSources(1, &s);
    return true;
  });
  return oneShots_.size();
}

void OpenAlBackend::playOnce(const audio::AudioClipPtr& clip, const audio::VoiceParams& params) {
  if (!clip) return;
  if (oneShotsPlaying() >= kMaxOneShots) {
    alSourceStop(oneShots_.front());
    alDeleteSources(1, &oneShots_.front());
    oneShots_.erase(oneShots_.begin());
  }
  ALuint s = 0;
  alGenSources(1, &s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer(clip)));
  apply(s, params);
  alSourcePlay(s);
  oneShots_.push_back(s);
}

bool OpenAlBackend::voicePlaying(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  ALint state = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

float OpenAlBackend::voiceGain(VoiceId voice) const {
  auto it = voices_.find(voice);
  ALfloat g = -1;
  if (it != voices_.end()) alGetSourcef(it->second, AL_GAIN, &g);
  return g;
}

float OpenAlBackend::voicePitch(VoiceId voice) const {
  auto it = voices_.find(voice);
  ALfloat p = -1;
  if (it != voices_.end()) alGetSourcef(it->second, AL_PITCH, &p);
  return p;
}

void OpenAlBackend::setListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  ALfloat p[3], o[6];
  flip(position, p);
  flip(forward, o);
  flip(up, o + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_ORIENTATION, o);
  oneShotsPlaying();  // reaps finished one-shots once a frame
}

}  // namespace openride
