// A component for physics tests: records the contacts and trigger entries its object gets, by
// the other object's name ("contact NAME", "trigger NAME").
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hrtest {

struct Touches : engine::Component {
    std::vector<std::string> seen;
    void OnCollisionEnter(engine::GameObject& other) override { seen.push_back("contact " + other.name()); }
    void OnTriggerEnter(engine::GameObject& other) override { seen.push_back("trigger " + other.name()); }
    bool Has(const std::string& what) const { return std::find(seen.begin(), seen.end(), what) != seen.end(); }
};

}  // namespace hrtest
