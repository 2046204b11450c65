// The application profile as the layout sees it: integer values by section and key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace layout {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // The stored value, or false when the section or key has none.
    virtual bool ReadInt(const std::string& section, const std::string& key, std::int32_t* value) const = 0;
    virtual void WriteInt(const std::string& section, const std::string& key, std::int32_t value) = 0;

    std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue) const {
        std::int32_t value = 0;
        return ReadInt(section, key, &value) ? value : defaultValue;
    }
};

// A profile kept in memory: for windows that keep nothing, and for tests.
class MemoryProfile : public ProfileStore {
public:
    bool ReadInt(const std::string& section, const std::string& key, std::int32_t* value) const override {
        const auto found = values_.find({section, key});
        if (found == values_.end()) return false;
        *value = found->second;
        return true;
    }
    void WriteInt(const std::string& section, const std::string& key, std::int32_t value) override {
        values_[{section, key}] = value;
    }
    using ProfileStore::ReadInt;
    bool Has(const std::string& section, const std::string& key) const { return values_.count({section, key}) != 0; }

private:
    std::map<std::pair<std::string, std::string>, std::int32_t> values_;
};

}  // namespace layout
