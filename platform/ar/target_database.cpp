/*
 * Writes and reads a target database as a pair of files, an XML list and a binary feature file.
 * LoadTargetDatabase parses each on its own and joins them by target name, taking the order and
 * the printed sizes from the XML. The binary form is a 12-byte header, the targets one after
 * another and an 8-byte checksum over all that precedes it. TargetDatabaseDat and
 * ParseTargetDatabaseDat must agree field for field, so a layout change belongs in both, with a
 * new kVersion.
 */
#include "platform/ar/target_database.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/device/files.h"
#include "platform/log.h"

namespace kestrova {

namespace {

constexpr char kMagic[4] = {'K', 'S', 'D', 'B'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxTargets = 4096;
constexpr std::uint32_t kMaxKeypoints = 100000;

// Xors each byte in before multiplying, so the result depends on byte order as well as values;
// unsigned overflow simply wraps. Changing either constant makes existing files fail the checksum
// test.
std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

class Writer {
 public:
  void Bytes(const void* p, std::size_t n) {
    auto b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void U32(std::uint32_t v) {
    // Shifts put the lowest byte first whatever the host's byte order, so 258 is written as 2, 1,
    // 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  std::vector<std::uint8_t> out;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Bytes(void* p, std::size_t n) {
    // pos_ never passes size_, so this subtraction cannot wrap, whereas pos_ + n could for a huge
    // n. A short read copies nothing and leaves the position where it was.
    if (size_ - pos_ < n) return false;
    std::memcpy(p, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
};

std::string Attribute(const std::string& tag, const std::string& key) {
  // The leading space keeps a key from matching the end of a longer one, so name is not found
  // inside filename. A missing attribute and an empty one both come back as an empty string.
  std::string needle = " " + key + "=\"";
  auto at = tag.find(needle);
  if (at == std::string::npos) return {};
  auto start = at + needle.size();
  auto end = tag.find('"', start);
  if (end == std::string::npos) return {};
  return tag.substr(start, end - start);
}

// Accepts 1 to 64 letters, digits, underscores or hyphens; the binary parser has the same upper
// limit. The cast matters because isalnum is undefined for negative char values.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

const ImageTarget* TargetDatabase::Find(const std::string& targetName) const {
  for (const ImageTarget& t : targets)
    if (t.name == targetName) return &t;
  return nullptr;
}

std::string TargetDatabaseXml(const TargetDatabase& database) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<ScanDatabase name=\"" + database.name + "\" version=\"1\">\n";
  for (const ImageTarget& t : database.targets) {
    char size[64];
    std::snprintf(size, sizeof size, "%.3f %.3f", t.printedWidth, t.printedHeight);
    xml += "  <ImageTarget name=\"" + t.name + "\" size=\"" + size + "\" />\n";
  }
  xml += "</ScanDatabase>\n";
  return xml;
}

std::vector<std::uint8_t> TargetDatabaseDat(const TargetDatabase& database) {
  Writer w;
  w.Bytes(kMagic, 4);
  w.U32(kVersion);
  w.U32(static_cast<std::uint32_t>(database.targets.size()));
  for (const ImageTarget& t : database.targets) {
    w.U32(static_cast<std::uint32_t>(t.name.size()));
    w.Bytes(t.name.data(), t.name.size());
    w.U32(static_cast<std::uint32_t>(t.imageWidth));
    w.U32(static_cast<std::uint32_t>(t.imageHeight));
    w.U32(static_cast<std::uint32_t>(t.keypoints.size()));
    for (const TargetKeypoint& k : t.keypoints) {
      w.F32(k.x);
      w.F32(k.y);
      w.F32(k.size);
      w.F32(k.angle);
      w.F32(k.response);
      w.U32(static_cast<std::uint32_t>(k.octave));
    }
    w.Bytes(t.descriptors.data(), t.descriptors.size());
  }
  // Taken before the checksum itself is appended, since the parser hashes just the bytes ahead of
  // the last 8. The low half goes first.
  std::uint64_t sum = Fnv1a(w.out.data(), w.out.size());
  w.U32(static_cast<std::uint32_t>(sum));
  w.U32(static_cast<std::uint32_t>(sum >> 32));
  // out is a member of a local, so a plain return would copy the whole buffer; the move avoids
  // that.
  return std::move(w.out);
}

std::optional<std::vector<XmlTarget>> ParseTargetDatabaseXml(const std::string& text, std::string& error) {
  if (text.find("<ScanDatabase") == std::string::npos || text.find("</ScanDatabase>") == std::string::npos) {
    error = "no <ScanDatabase> element";
    return std::nullopt;
  }
  std::vector<XmlTarget> out;
  std::set<std::string> seen;
  for (std::size_t at = text.find("<ImageTarget"); at != std::string::npos; at = text.find("<ImageTarget", at + 1)) {
    auto end = text.find('>', at);
    if (end == std::string::npos) {
      error = "unterminated <ImageTarget> at byte " + std::to_string(at);
      return std::nullopt;
    }
    std::string tag = text.substr(at, end - at);
    XmlTarget t;
    t.name = Attribute(tag, "name");
    if (!ValidName(t.name)) {
      error = "bad target name \"" + t.name + "\" at byte " + std::to_string(at);
      return std::nullopt;
    }
    if (!seen.insert(t.name).second) {
      error = "target " + t.name + " listed twice";
      return std::nullopt;
    }
    std::string size = Attribute(tag, "size");
    // The negated comparisons also refuse NaN, which sscanf can read and which would slip past a
    // test for zero or less. Sizes are in metres, so 0.21 passes and 210, a size given in
    // millimetres, is refused.
    if (std::sscanf(size.c_str(), "%f %f", &t.width, &t.height) != 2 || !(t.width > 0) || !(t.height > 0) ||
        t.width > 10 || t.height > 10) {
      error = "bad printed size \"" + size + "\" for target " + t.name;
      return std::nullopt;
    }
    out.push_back(t);
  }
  return out;
}

std::optional<std::vector<ImageTarget>> ParseTargetDatabaseDat(const std::vector<std::uint8_t>& bytes,
                                                               std::string& error) {
  // 12 header bytes plus 8 of checksum is the smallest file, one with no targets. Past this test
  // the subtraction cannot wrap and the three header reads cannot fail.
  if (bytes.size() < 20) {
    error = "file too short";
    return std::nullopt;
  }
  std::size_t body = bytes.size() - 8;
  Reader tail(bytes.data() + body, 8);
  std::uint32_t lo = 0, hi = 0;
  tail.U32(lo);
  tail.U32(hi);
  if ((static_cast<std::uint64_t>(hi) << 32 | lo) != Fnv1a(bytes.data(), body)) {
    error = "checksum does not match (damaged file)";
    return std::nullopt;
  }
  Reader r(bytes.data(), body);
  char magic[4];
  std::uint32_t version = 0, count = 0;
  r.Bytes(magic, 4);
  r.U32(version);
  r.U32(count);
  if (std::memcmp(magic, kMagic, 4) != 0 || version != kVersion) {
    error = "not a target database of version 1";
    return std::nullopt;
  }
  if (count > kMaxTargets) {
    error = "too many targets (" + std::to_string(count) + ")";
    return std::nullopt;
  }
  std::vector<ImageTarget> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    ImageTarget t;
    std::uint32_t nameSize = 0, w = 0, h = 0, n = 0;
    if (!r.U32(nameSize) || nameSize > 64 || nameSize > r.remaining()) {
      error = "target " + std::to_string(i) + ": bad name";
      return std::nullopt;
    }
    t.name.resize(nameSize);
    r.Bytes(t.name.data(), nameSize);
    // Each keypoint takes 24 bytes of fields and 32 of descriptor, so 500 of them need 28000 bytes
    // still unread. This one test covers the reads below, which is why their results are ignored.
    // The ull constant makes the product at least 64 bits wide.
    if (!r.U32(w) || !r.U32(h) || !r.U32(n) || w == 0 || h == 0 || w > 16384 || h > 16384 || n > kMaxKeypoints ||
        n * (24ull + kDescriptorBytes) > r.remaining()) {
      error = "target " + t.name + ": bad sizes";
      return std::nullopt;
    }
    t.imageWidth = static_cast<int>(w);
    t.imageHeight = static_cast<int>(h);
    t.keypoints.resize(n);
    for (TargetKeypoint& k : t.keypoints) {
      std::uint32_t octave = 0;
      r.F32(k.x);
      r.F32(k.y);
      r.F32(k.size);
      r.F32(k.angle);
      r.F32(k.response);
      r.U32(octave);
      k.octave = static_cast<int>(octave);
    }
    t.descriptors.resize(static_cast<std::size_t>(n) * kDescriptorBytes);
    r.Bytes(t.descriptors.data(), t.descriptors.size());
    out.push_back(std::move(t));
  }
  if (r.remaining() != 0) {
    error = "unexpected bytes after the last target";
    return std::nullopt;
  }
  return out;
}

TargetDatabaseLoad LoadTargetDatabase(const std::string& folder, const std::string& name,
                                      const std::function<bool(const std::string&)>& acceptName) {
  TargetDatabaseLoad result;
  std::string xmlPath = folder + "/" + name + ".xml", datPath = folder + "/" + name + ".dat";
  auto fail = [&](const std::string& why) {
    result.error = why;
    Log::Error("Target database " + name + ": " + why);
    return result;
  };
  TextFile xml = Files::ReadAllText(xmlPath);
  if (!xml) return fail(xmlPath + ": " + xml.error);
  ByteFile dat = Files::ReadAllBytes(datPath);
  if (!dat) return fail(datPath + ": " + dat.error);
  std::string error;
  auto listed = ParseTargetDatabaseXml(xml.text, error);
  if (!listed) return fail(xmlPath + ": " + error);
  auto features = ParseTargetDatabaseDat(dat.bytes, error);
  if (!features) return fail(datPath + ": " + error);

  TargetDatabase db;
  db.name = name;
  // The XML order fixes each target's index, which observations and statuses use later. Refused
  // names get no index, and targets found just in the binary file are ignored.
  for (const XmlTarget& entry : *listed) {
    if (acceptName && !acceptName(entry.name)) {
      Log::Error("Target database " + name + ": target " + entry.name + " matches no car; left out");
      result.refused.push_back(entry.name);
      continue;
    }
    auto found =
        std::find_if(features->begin(), features->end(), [&](const ImageTarget& t) { return t.name == entry.name; });
    if (found == features->end()) return fail("target " + entry.name + " has no features in " + datPath);
    // The entry can be moved from because the XML parser refuses duplicate names, so this one is
    // not searched for again.
    ImageTarget t = std::move(*found);
    t.printedWidth = entry.width;
    t.printedHeight = entry.height;
    db.targets.push_back(std::move(t));
  }
  result.database = std::move(db);
  return result;
}

}  // namespace kestrova
