#pragma once
// The one failure type of the model and file layers: it carries the message text
// exactly as it is shown ("TErgoManager::startProtocol : QRSProcessing not enabled").
#include <stdexcept>
#include <string>

class ErgoError : public std::runtime_error {
 public:
  explicit ErgoError(const std::string& message) : std::runtime_error(message) {}
};

// A file that reads whole but does not belong with the files it is read with.
class FileMismatch : public ErgoError {
 public:
  using ErgoError::ErgoError;
};
