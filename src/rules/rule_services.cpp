// The replaceable rule services; their default answers live in ui/rules_rule_service_answers.cpp.
#include "rules/rule_services.h"

namespace rules {

namespace {
RuleServices*& installed() {
    static RuleServices* services = nullptr;
    return services;
}
}  // namespace

RuleServices& ruleServices() {
    static RuleServices fallback;
    return installed() ? *installed() : fallback;
}
void setRuleServices(RuleServices* services) { installed() = services; }

}  // namespace rules
