/*
 * Turns the bytes of a RIFF/WAVE file into a mono float clip, or into an error text that begins
 * with the file's name. Load gets the bytes through Resources and hands them to Parse, which walks
 * the chunks once and notes the format fields and a view of the sample data. Channel, bit depth
 * and size checks wait until that walk ends, so fmt and data may come in either order. The byte
 * readers check no bounds themselves; Parse makes sure of the length before it calls them.
 */
#include "platform/audio/WavReader.h"

#include <cstdint>

#include "platform/resources/Resources.h"

namespace plat {
namespace {

// Little-endian. Each byte goes through unsigned char first, or one of 0x80 and up could
// sign-extend and spoil the higher bits.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
// Bytes FF FF read as 65535 and come out as -1.
std::int16_t S16(std::string_view b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }

// Four-character chunk ids may hold anything; show them printable.
std::string IdText(std::string_view id) {
  std::string s;
  for (char c : id) s += (c >= 32 && c < 127) ? c : '?';
  return s;
}

WavResult Fail(const std::string& name, const std::string& what) { return WavResult{std::nullopt, name + ": " + what}; }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMaxSampleRate = 384000;

}  // namespace

WavResult WavReader::Parse(std::string_view bytes, const std::string& name) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return Fail(name, "not a WAV file (no RIFF/WAVE header)");

  // The RIFF size field is not trusted: writers that stream leave it wrong. Chunks are bounded
  // by the bytes actually there.
  std::size_t at = 12;
  bool haveFmt = false;
  std::uint16_t channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  std::string_view data;
  bool haveData = false;
  // A chunk header takes 8 bytes; a shorter tail is ignored.
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    const std::size_t left = bytes.size() - body;
    // Comparing with what is left, instead of adding size to a position, cannot wrap. From here on
    // the whole chunk body is known to be there.
    if (size > left) {
      if (id == "data")
        return Fail(name, "data truncated: the header says " + std::to_string(size) + " bytes, the file holds " +
                              std::to_string(left));
      return Fail(name, "chunk '" + IdText(id) + "' at byte " + std::to_string(at) + " runs past the end of the file");
    }
    if (id == "fmt ") {
      if (size < 16) return Fail(name, "fmt chunk too short (" + std::to_string(size) + " bytes)");
      std::uint16_t format = U16(bytes, body);
      channels = U16(bytes, body + 2);
      rate = U32(bytes, body + 4);
      blockAlign = U16(bytes, body + 12);
      bits = U16(bytes, body + 14);
      // Bytes 24 and 25 of the body hold the tag, hence the 26. A shorter extensible chunk keeps
      // the tag 0xFFFE and is refused just below.
      if (format == kFormatExtensible && size >= 26) format = U16(bytes, body + 24);  // the sub-format's tag
      if (format != kFormatPcm)
        return Fail(name, "unsupported encoding (format tag " + std::to_string(format) + "); only 16-bit PCM is read");
      haveFmt = true;
    } else if (id == "data" && !haveData) {
      // The first data chunk wins. This is a view into bytes, not a copy.
      data = bytes.substr(body, size);
      haveData = true;
    }
    // A 5-byte chunk moves on by 6. If the last pad byte is absent, at ends one past the size and
    // the loop stops.
    at = body + size + (size & 1u);  // chunks are padded to an even length
  }

  if (!haveFmt) return Fail(name, "no fmt chunk");
  if (bits != 16) return Fail(name, std::to_string(bits) + "-bit samples; only 16-bit PCM is read");
  if (channels != 1 && channels != 2)
    return Fail(name, std::to_string(channels) + " channels; only mono and stereo are read");
  if (rate == 0 || rate > kMaxSampleRate) return Fail(name, "sample rate " + std::to_string(rate) + " is not usable");
  // This leaves blockAlign at 2 or 4, so the remainder and the division further down never divide
  // by zero.
  if (blockAlign != channels * 2)
    return Fail(name, "block align " + std::to_string(blockAlign) + " does not fit " + std::to_string(channels) +
                          " channel(s) of 16 bits");
  if (!haveData) return Fail(name, "no data chunk");
  if (data.size() % blockAlign != 0)
    return Fail(name, "data of " + std::to_string(data.size()) + " bytes is not a whole number of " +
                          std::to_string(blockAlign) + "-byte frames");
  if (data.empty()) return Fail(name, "no samples");

  SoundClip clip;
  clip.name = name;
  // The cast fits because rate was held to kMaxSampleRate above.
  clip.sampleRate = static_cast<int>(rate);
  const std::size_t frames = data.size() / blockAlign;
  clip.samples.resize(frames);
  // -32768 maps to exactly -1 and 32767 to just under 1.
  constexpr float kScale = 1.0f / 32768.0f;
  for (std::size_t i = 0; i < frames; ++i) {
    if (channels == 1) {
      clip.samples[i] = S16(data, i * 2) * kScale;
    } else {
      // The two samples add up as int, so 32767 + 32767 does not overflow before the halving.
      clip.samples[i] = (S16(data, i * 4) + S16(data, i * 4 + 2)) * 0.5f * kScale;
    }
  }
  return WavResult{std::move(clip), {}};
}

WavResult WavReader::Load(const std::string& path) {
  const std::string name = path + ".wav";
  LoadStatus status = LoadStatus::Missing;
  std::string why;
  const auto bytes = Resources::ReadBytes(path, ".wav", &status, &why);
  // Only a missing file is worded here; for other failures the text left in why is passed on.
  if (!bytes) return Fail(name, status == LoadStatus::Missing ? "no such file in " + Resources::Root() : why);
  return Parse(*bytes, name);
}

}  // namespace plat
