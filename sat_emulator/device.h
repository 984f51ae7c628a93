#pragma once

// Fixed values of the emulated device and its test environment.

#include <cstddef>

namespace satemu {

inline constexpr const char *kDefaultActivationCode = "12345678";
inline constexpr const char *kSoftwareHouseCnpj = "16716114000172";
inline constexpr const char *kSignAc = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";
inline constexpr const char *kDefaultSerial = "900000001";
inline constexpr const char *kLayout = "0.07";
inline constexpr const char *kSoftwareVersion = "010000";
inline constexpr long kCancelWindowSeconds = 30 * 60;
// The largest sale or cancellation data the device takes.
inline constexpr std::size_t kMaxInputBytes = 1500 * 1024;

} // namespace satemu
