/*
 * Throws the loader's error with its message and file name attached as Boost error info, and reads
 * both back to build one printable line.
 */
#include "lib/renderer/tex_error.h"

#include <boost/exception/get_error_info.hpp>

namespace tex_load {

void FailTextureFile(const std::string& fileName, const std::string& message) {
  BOOST_THROW_EXCEPTION(TextureFileException()
                        << error_infos::ErrorMessage(message) << error_infos::io::FileName(fileName));
}

std::string DescribeTextureFailure(const Exception& e, const std::string& fileName) {
  const std::string* file = boost::get_error_info<error_infos::io::FileName>(e);
  const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
  // get_error_info gives null for a tag that was not attached, hence the two substitutes.
  return (file != nullptr ? *file : fileName) + ": " + (message != nullptr ? *message : std::string(e.what()));
}

}  // namespace tex_load
