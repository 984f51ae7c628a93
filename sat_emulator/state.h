#pragma once

// The device's state: configuration and the coupon counter, in a small text file beside the
// library (key=value lines), read when a call starts and written when it succeeds.

#include <filesystem>
#include <map>
#include <string>

namespace satemu {

class State
{
public:
    State();

    std::string get(const std::string &key, const std::string &fallback = {}) const
    {
        const auto it = m_values.find(key);
        return it == m_values.end() ? fallback : it->second;
    }
    void set(const std::string &key, const std::string &value) { m_values[key] = value; }

    std::string activationCode() const;
    std::string serial() const;

    // The next coupon number (1..999999, then 1 again); not kept until save().
    int takeNumber();

    // Writes a new file and moves it over the old one.
    bool save() const;

private:
    void load();

    std::filesystem::path m_path;
    std::map<std::string, std::string> m_values;
};

} // namespace satemu
