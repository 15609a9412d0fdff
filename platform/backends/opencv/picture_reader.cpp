/*
 * Works out a picture's format and declared size from its first bytes, then decodes it with OpenCV
 * only if the result would stay within a pixel limit. The leading magic bytes pick a parser: JPEG
 * and PNM continue on the open stream, while PNG and BMP sizes sit at fixed offsets. The decode
 * step opens the file again by path, so no stream position is shared with it.
 */
#include "platform/backends/opencv/picture_reader.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <vector>

#include <opencv2/imgcodecs.hpp>

namespace kestrova::cvbackend {

namespace {

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

std::int32_t LittleEndian32(const unsigned char* p) {
  // Each byte is widened to unsigned before shifting, so a high top byte never shifts into the
  // sign of an int; the final cast gives back negative values.
  return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                   std::uint32_t(p[3]) << 24);
}

// JPEG: the frame header (SOF0..SOF15 but the table markers) follows a run of segments.
std::optional<PictureHeader> JpegHeader(std::ifstream& in) {
  in.seekg(2);
  // The cap bounds the work on a file made of endless tiny segments.
  for (int segments = 0; segments < 1000 && in; ++segments) {
    unsigned char marker[4];
    if (!in.read(reinterpret_cast<char*>(marker), 2) || marker[0] != 0xFF) return std::nullopt;
    while (marker[1] == 0xFF)  // fill bytes
      if (!in.read(reinterpret_cast<char*>(marker + 1), 1)) return std::nullopt;
    unsigned char m = marker[1];
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;  // no length
    if (!in.read(reinterpret_cast<char*>(marker + 2), 2)) return std::nullopt;
    std::uint32_t length = BigEndian(marker + 2, 2);
    // The length counts its own two bytes, so a smaller value would wrap around in the unsigned
    // subtraction that skips the segment.
    if (length < 2) return std::nullopt;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      unsigned char sof[5];
      if (!in.read(reinterpret_cast<char*>(sof), 5)) return std::nullopt;
      // One precision byte, then height before width: 08 0B B8 0F A0 gives 4000 wide by 3000 high.
      return PictureHeader{PictureFormat::Jpeg, BigEndian(sof + 3, 2), BigEndian(sof + 1, 2)};
    }
    in.seekg(length - 2, std::ios::cur);
  }
  return std::nullopt;
}

// PNM: magic, then width and height as text, with # comments between the fields.
std::optional<PictureHeader> PnmHeader(std::ifstream& in) {
  in.seekg(2);
  std::array<long long, 2> size{};
  for (long long& field : size) {
    int c = in.get();
    while (in && (std::isspace(c) || c == '#')) {
      if (c == '#')
        while (in && c != '\n') c = in.get();
      c = in.get();
    }
    for (int digits = 0; std::isdigit(c); c = in.get(), ++digits) {
      if (digits == 12) return std::nullopt;
      field = field * 10 + (c - '0');
    }
    // Also catches a missing number or the end of the file, since no digit was added.
    if (field == 0) return std::nullopt;
  }
  return PictureHeader{PictureFormat::Pnm, size[0], size[1]};
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // 26 bytes reach the end of the BMP height field, the furthest one read here.
  unsigned char head[26] = {};
  if (!in.read(reinterpret_cast<char*>(head), 2)) return std::nullopt;
  if (head[0] == 0xFF && head[1] == 0xD8) return JpegHeader(in);
  if (head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return PnmHeader(in);
  if (!in.read(reinterpret_cast<char*>(head + 2), 24)) return std::nullopt;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::equal(kPng, kPng + 8, head) && std::equal(head + 12, head + 16, "IHDR"))
    return PictureHeader{PictureFormat::Png, BigEndian(head + 16, 4), BigEndian(head + 20, 4)};
  if (head[0] == 'B' && head[1] == 'M') {
    // Widened to 64 bits first, so negating the lowest 32-bit height cannot overflow.
    long long w = LittleEndian32(head + 18), h = LittleEndian32(head + 22);
    return PictureHeader{PictureFormat::Bmp, w, h < 0 ? -h : h};  // negative: rows from the top
  }
  return std::nullopt;
}

Picture ReadPicture(const std::string& path, int fitWidth, int fitHeight, std::string& error) {
  std::optional<PictureHeader> header = ReadPictureHeader(path);
  if (!header || header->width <= 0 || header->height <= 0) {
    error = path + " does not decode as a picture";
    return {};
  }
  // JPEG decodes reduced by the largest of 1/2, 1/4, 1/8 that keeps it at least the fit.
  int reduce = 1;
  // A 4000x3000 file with a 1000x700 fit stops at 4 (1000x750), as 8 would give 500x375.
  if (header->format == PictureFormat::Jpeg)
    while (reduce < 8 && header->width / (reduce * 2) >= fitWidth && header->height / (reduce * 2) >= fitHeight)
      reduce *= 2;
  // Rounded up, as a reduced JPEG keeps its partial last column and row.
  long long pixels = ((header->width + reduce - 1) / reduce) * ((header->height + reduce - 1) / reduce);
  if (pixels > kMaxDecodedPixels) {
    error = path + " does not decode as a picture: " + std::to_string(header->width) + "x" +
            std::to_string(header->height) + " is too large to read";
    return {};
  }
  int flag = reduce == 8   ? cv::IMREAD_REDUCED_COLOR_8
             : reduce == 4 ? cv::IMREAD_REDUCED_COLOR_4
             : reduce == 2 ? cv::IMREAD_REDUCED_COLOR_2
                           : cv::IMREAD_COLOR;
  Picture picture{{}, static_cast<int>(header->width), static_cast<int>(header->height)};
  try {
    picture.bgr = cv::imread(path, flag);
  } catch (const cv::Exception& e) {
    error = path + " does not decode as a picture: " + e.err;
    return {};
  }
  // imread can also fail by returning an empty matrix. The declared size is still returned then,
  // so callers must test the matrix, not the width.
  if (picture.bgr.empty()) error = path + " does not decode as a picture";
  return picture;
}

}  // namespace kestrova::cvbackend
