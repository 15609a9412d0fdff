#pragma once
// Every picture of the garage's interface, by file name (without ".png").

#include <map>
#include <string>

#include "platform/rendering/image.h"

namespace kestrova::uigen {

std::map<std::string, Image> GaragePictures();

}  // namespace kestrova::uigen
