// Headers every file of the local back end reads, compiled once (BRISQA_PRECOMPILED_HEADERS).
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
