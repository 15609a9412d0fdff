#pragma once
// Reading a picture for the scan without letting the file decide how much memory it takes:
// the size its header declares is read first, a JPEG is decoded already reduced (the
// decoder scales by 1/2, 1/4 or 1/8 as it goes), and a picture that would still decode too
// large is refused instead of read.

#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace kestrova::cvbackend {

// Pixels a decoded picture may hold (BGR, so three bytes each): about 120 MB.
inline constexpr long long kMaxDecodedPixels = 40'000'000;

enum class PictureFormat { Png, Jpeg, Bmp, Pnm };

struct PictureHeader {
  PictureFormat format = PictureFormat::Png;
  long long width = 0, height = 0;
};

// The format and size a file's header declares, by its content (not its name); nothing
// when it is none of the formats the scan reads or the header is cut short.
std::optional<PictureHeader> ReadPictureHeader(const std::string& path);

struct Picture {
  cv::Mat bgr;                // empty when the file does not decode
  int width = 0, height = 0;  // the size the file declares, before any reduction
};

// The picture in BGR, at least `fitWidth` x `fitHeight` where the file is that large but
// reduced as far as the decoder can; `error` says why when it does not decode.
Picture ReadPicture(const std::string& path, int fitWidth, int fitHeight, std::string& error);

}  // namespace kestrova::cvbackend
