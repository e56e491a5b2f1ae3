// The retinue's fixed tables.
#include "frontend/retinue_tables.h"

#include <algorithm>
#include <cstring>

namespace frontend {
namespace {

// Eight offer slots per race; "" is an empty slot.
constexpr const char* kRecruitOffer[kRetinueRaces][8] = {
    {"AHBX", "AAEG", "AHKX", "AHMX", "AHFX", "AHDX", "AHEX", ""},  // 0
    {"ADBX", "ADSX", "ADIX", "ADMX", "ADJX", "ADNX", "ADLX", "ADOX"},  // 1
    {"AUBX", "AUIX", "AUJX", "AUKX", "AUXX", "AULX", "AUMX", ""},  // 2
    {"ABBX", "ABIX", "ABDX", "ABCX", "ABEX", "AAPE", "", ""},  // 3
    {"ABBX", "AMIX", "AMNX", "AMJX", "AOXX", "AMMX", "", ""},  // 4
    {"AOBX", "AOSX", "AOIX", "AOOX", "AOCX", "AOMX", "AOJX", "AOKX"},  // 5
    {"AEBX", "AEIX", "AEMX", "AECX", "AENX", "AEOX", "AEDX", ""},  // 6
    {"AEBX", "AWIX", "AWMX", "AWCX", "AWNX", "AEXX", "AWJX", ""},  // 7
    {"AEBX", "AUIX", "AKIX", "AKMX", "AKCX", "AKNX", "AKJX", "AKOX"},  // 8
    {"AFBX", "AFIX", "AFJX", "AFMX", "AASP", "AEXX", "AEDX", ""},  // 9
    {"AABX", "AASX", "AAIX", "AAJX", "ADNX", "ASCA", "AAMX", "AANX"},  // 10
    {"AVBX", "AAFB", "AAIM", "AVCX", "AVIX", "AVDX", "AADE", ""},  // 11
    {"AHBX", "AAEG", "AHIX", "APMX", "AHCX", "AHJX", "APDX", ""},  // 12
    {"ALBX", "ALIX", "ALCX", "ALMX", "ALDX", "ALEX", "", ""},  // 13
    {"ARBX", "ARJX", "AAWA", "ARMX", "ARIX", "ARCX", "", ""},  // 14
    {"AUBX", "AGPC", "AGSL", "AGGZ", "AGSP", "AGFL", "AGHY", ""},  // 15
    {"AOBX", "AJMX", "AOMX", "AOXX", "AOJX", "AJJX", "", ""},  // 16
    {"AOBX", "AOSX", "AQMX", "AQRX", "AOKX", "AQDX", "AONX", ""},  // 17
    {"ANBX", "ADCX", "AEFX", "AEQX", "ANLX", "", "", ""},  // 18
    {"ABBX", "AIIX", "AICX", "AMJX", "AIMX", "", "", ""},  // 19
};

// One code per race, in the same race order as the offer rows. None of these codes stands in its
// own race's offer row, so that row cannot supply it. All twenty differ, which is not true of the
// base codes below. Adding a race means extending this list, the base codes, the offers and the
// computer armies at the same position, because the race number alone ties them together.
constexpr const char* kFirstCodes[kRetinueRaces] = {"AHGX", "ADGX", "AUGX", "ABGX", "AMGX", "AOGX", "AEGX", "AWGX", "AKGX", "AFGX", "AAGX", "AVGX", "AHGR", "ALGX", "ARGX", "AGGX", "AJRX", "AQSX", "AEPX", "AIWX"};
// Each entry repeats slot 0 of the same race's offer row, so a change to one normally needs the
// same change in the other. Races may share a code: 6, 7 and 8 all have AEBX, and 3, 4 and 19 all
// have ABBX. A base code therefore cannot be turned back into a race.
constexpr const char* kBaseCodes[kRetinueRaces] = {"AHBX", "ADBX", "AUBX", "ABBX", "ABBX", "AOBX", "AEBX", "AEBX", "AEBX", "AFBX", "AABX", "AVBX", "AHBX", "ALBX", "ARBX", "AUBX", "AOBX", "AOBX", "ANBX", "ABBX"};

// Per race, bracket and variant the variant's codes in entry order, separated by spaces.
constexpr const char* kComputerArmy[kRetinueRaces][kArmyBrackets][kArmyVariants] = {
    {  // 0
        {"AHBX", "AHKX", "AHKX", "AHKX"},
        {"AAEG", "AHBX AHKX", "AHKX AHKX", "AHMX"},
        {"AAEG AHKX", "AHKX AHMX", "AHKX AHMX", "AHFX"},
        {"AAEG AHMX", "AHMX AHMX", "AHFX AHKX", "AHDX"},
        {"AHDX AHKX", "AHFX AHMX", "AHFX AAEG", "AHGX"},
        {"AHDX AHMX", "AHMX AHMX AHMX", "AHEX", "AHGX AHKX"},
        {"AHEX AHKX", "AHGX AHMX AHKX", "AHMX AHMX AHMX AHKX", "AHDX AHFX"},
        {"AHDX AHDX", "AHGX AHMX AHKX", "AHMX AHMX AHMX AHMX", "AHEX AHMX"},
    },
    {  // 1
        {"ADBX", "ADSX", "ADIX", "ADBX"},
        {"ADBX ADSX", "ADBX ADIX", "ADSX ADIX", "ADMX"},
        {"ADBX ADSX ADIX", "ADBX ADMX", "ADIX ADMX", "ADMX ADSX"},
        {"ADBX ADSX ADMX", "ADNX", "ADIX ADIX ADIX ADIX", "ADJX"},
        {"ADNX ADIX", "ADLX", "ADMX ADMX ADSX", "ADGX"},
        {"ADLX ADSX", "ADMX ADMX ADMX", "ADOX", "ADGX ADSX"},
        {"ADOX ADIX", "ADGX ADMX", "ADMX ADMX ADMX ADBX", "ADOX ADSX"},
        {"ADJX ADNX", "ADGX ADMX ADBX", "ADOX ADMX", "ADLX ADMX ADSX"},
    },
    {  // 2
        {"AUBX", "AUIX", "AUIX", "AUBX"},
        {"AUIX AUBX", "AUJX", "AUKX", "AUIX AUIX"},
        {"AUIX AUIX AUBX", "AUBX AUKX", "AUBX AUJX", "AUXX"},
        {"AUBX AUKX AUIX", "AUKX AUJX", "AUMX", "AULX"},
        {"AUMX AUBX", "AUMX AUIX", "AUKX AUKX AUBX", "AULX AUIX"},
        {"AUMX AUKX", "AUMX AUIX AUBX", "AUKX AUKX AUIX AUBX", "AUAX"},
        {"AUMX AUKX AUBX", "AUMX AUJX AUIX", "AUAX AUIX", "AUGX AUBX"},
        {"AUMX AUMX", "AUMX AUKX AUIX AUBX", "AUAX AUJX", "AUGX AUKX"},
    },
    {  // 3
        {"ABBX", "ABIX", "ABIX", "ABIX"},
        {"ABIX ABIX", "ABIX ABBX", "ABIX ABIX", "ABIX ABIX"},
        {"ABIX ABIX ABIX", "ABIX ABDX", "ABIX ABIX ABBX", "ABCX"},
        {"ABIX ABCX", "AAPE", "ABIX ABIX ABIX ABBX", "ABIX ABIX ABIX ABIX"},
        {"ABEX", "ABDX ABIX ABDX", "ABCX ABIX ABIX", "ABGX"},
        {"AAPE ABIX ABIX", "AAPE ABDX", "ABEX ABIX", "ABGX ABIX"},
        {"AAPE ABCX", "AAPE ABIX ABIX ABIX", "AAPE ABDX ABIX", "ABEX ABIX ABIX"},
        {"AAPE AAPE", "ABEX ABCX", "AAPE ABDX ABIX ABIX", "ABGX ABIX ABIX ABIX"},
    },
    {  // 4
        {"ABBX", "ABBX", "ABBX", "ABBX"},
        {"AMIX", "AMIX", "AMIX", "AMIX"},
        {"AMIX ABBX", "AOXX", "AMIX ABBX", "AOXX"},
        {"AMIX ABBX ABBX", "AMIX AMIX", "AOXX ABBX", "AMIX AMIX"},
        {"AMIX AMIX ABBX", "AOXX AMIX", "AMMX", "AOXX AMIX"},
        {"AMMX ABBX", "AOXX AMIX ABBX", "AOXX AOXX", "AMMX ABBX"},
        {"AMIX AMMX", "AOXX AOXX ABBX", "AOXX AMIX AMIX", "AOXX AMIX AMIX"},
        {"AMGX", "AMGX", "AMMX AOXX", "AOXX AOXX AMIX"},
    },
    {  // 5
        {"AOBX", "AOSX", "AOSX", "AOBX"},
        {"AOIX", "AOSX AOSX", "AOBX AOSX", "AOBX AOSX"},
        {"AOIX AOBX", "AOIX AOSX", "AOOX", "AOSX AOSX AOSX"},
        {"AOIX AOIX", "AOOX AOSX", "AOIX AOSX AOBX", "AOMX"},
        {"AOOX AOIX", "AOJX", "AOKX", "AOMX AOBX"},
        {"AOGX", "AOJX AOSX", "AOMX AOIX", "AOOX AOIX AOBX"},
        {"AOGX AOSX", "AOJX AOIX", "AOKX AOIX", "AOMX AOOX"},
        {"AOGX AOIX", "AOGX AOBX AOSX", "AOKX AOOX", "AOOX AOOX AOIX"},
    },
    {  // 6
        {"AEBX", "AEIX", "AEBX", "AEIX"},
        {"AEMX", "AEIX AEBX", "AEIX AEIX", "AEMX"},
        {"AEMX AEBX", "AEMX AEIX", "AENX", "AECX"},
        {"AECX AEBX", "AECX AEIX", "AEMX AEMX", "AENX AEIX"},
        {"AENX AEMX", "AECX AEMX", "AEDX AEBX", "AECX AEIX AEBX"},
        {"AEGX", "AEDX AEMX", "AECX AECX", "AECX AENX"},
        {"AEGX AEBX", "AEMX AEMX AECX", "AEDX AENX", "AEDX AECX"},
        {"AEGX AEMX", "AEGX AEIX AEBX", "AEDX AENX AEBX", "AECX AECX AEMX"},
    },
    {  // 7
        {"AEBX", "AWIX", "AEBX", "AWIX"},
        {"AWMX", "AWIX AEBX", "AWIX AWIX", "AWMX"},
        {"AWMX AEBX", "AWMX AWIX", "AWNX", "AWCX"},
        {"AWCX AEBX", "AWJX", "AWMX AWMX", "AWNX AWIX"},
        {"AWNX AWMX", "AWCX AWMX", "AWJX AEBX", "AWMX AWMX AEBX"},
        {"AWGX AEBX", "AWJX AWMX", "AWMX AWMX AWMX", "AWCX AWNX"},
        {"AWGX AWMX", "AWMX AWJX AWIX", "AWJX AWNX", "AWJX AWCX"},
        {"AWGX AWCX", "AWGX AWNX", "AWJX AWJX", "AWNX AWNX AWMX"},
    },
    {  // 8
        {"AEBX", "AKIX", "AKKX", "AUIX"},
        {"AKMX", "AUIX AKKX", "AUIX AKIX", "AKMX"},
        {"AKMX AKKX", "AKMX AUIX", "AKCX", "AUIX AUIX AUIX"},
        {"AKCX AKKX", "AKCX AUIX", "AKNX", "AKNX"},
        {"AKNX AKKX", "AKNX AUIX", "AKNX AKIX", "AKJX AEBX"},
        {"AKNX AKMX", "AKNX AUIX AUIX", "AKNX AKIX AEBX", "AKOX AKKX"},
        {"AKGX AKKX", "AKNX AKMX AKKX", "AKNX AKCX", "AKOX AUIX AUIX"},
        {"AKGX AKCX", "AKNX AKNX", "AKGX AUIX AUIX AEBX", "AKOX AUIX AKMX"},
    },
    {  // 9
        {"AFBX", "AFJX", "AFIX", "AFIX"},
        {"AFMX", "AFJX AFIX", "AFIX AFIX", "AFBX AFJX"},
        {"AFMX AFJX", "AFMX AFIX", "AASP", "AFJX AFJX AFJX"},
        {"AEDX", "AFMX AFMX", "AFMX AFIX AFIX", "AFJX AFJX AFJX AFBX"},
        {"AEDX AFBX", "AEDX AFJX", "AFMX AFMX AFBX", "AFJX AFJX AFJX AFMX"},
        {"AFGX AFBX", "AEDX AFMX", "AFMX AFMX AFMX", "AEDX AFJX AFJX"},
        {"AFGX AFMX", "AFGX AFIX AFJX", "AEDX AASP", "AFMX AFMX AFMX AFBX"},
        {"AFGX AASP", "AFGX AFMX AFIX", "AFGX AFJX AFJX AFJX", "AEDX AEDX"},
    },
    {  // 10
        {"AABX", "AABX", "AABX", "AABX"},
        {"AAIX", "AASX", "AAIX", "AASX"},
        {"AASX AABX", "AAIX AABX", "AASX AABX", "AAIX AABX"},
        {"AASX AASX", "AAIX AASX", "ASCA", "ADNX"},
        {"AASX AASX AABX", "AAMX", "ADNX AABX", "AANX"},
        {"AASX AASX AASX", "AAMX AABX", "ASCA AASX", "AAIX AAIX AASX"},
        {"AASX AASX AASX AABX", "AAMX AASX", "AANX AAIX", "AANX AASX"},
        {"AAMX AAIX AABX", "AANX AAIX AABX", "AASX AASX AASX AASX", "ASCA ADNX"},
    },
    {  // 11
        {"AVBX", "AVBX", "AVBX", "AAFB"},
        {"AAIM", "AVBX AVBX", "AVBX AAFB", "AAIM"},
        {"AAIM AVBX", "AVBX AVBX AVBX", "AVCX", "AAIM AAFB"},
        {"AAIM AAIM", "AAIM AVBX AVBX", "AVDX", "AVCX AVBX"},
        {"AAIM AAIM AVBX", "AVBX AVIX", "AVDX AVBX", "AVCX AAIM"},
        {"AADE", "AVDX AAIM", "AVGX", "AAIM AAIM AAIM"},
        {"AADE AVBX", "AVGX AVBX", "AVDX AAIM AVBX", "AVGX AVBX"},
        {"AADE AAIM", "AVGX AAIM", "AVDX AVDX", "AVGX AVBX AVBX"},
    },
    {  // 12
        {"AHBX", "AHIX", "AHIX", "AHIX"},
        {"AAEG", "AHBX AHIX", "AHIX AHIX", "APMX"},
        {"AAEG AHIX", "AHIX APMX", "AHIX APMX", "AHCX"},
        {"AAEG APMX", "APMX APMX", "AHCX AHIX", "AHJX"},
        {"AHCX APMX", "AHJX AHIX", "AHCX AAEG", "AHGR"},
        {"AHJX APMX", "APMX APMX APMX", "APDX", "AHGR AHIX"},
        {"APDX AHIX", "AHGR APMX", "APMX APMX APMX AHIX", "APDX AHIX"},
        {"APDX APMX", "AHGR AHCX", "AHGW AHCX", "APDX AAEG"},
    },
    {  // 13
        {"ALBX", "ALBX", "ALBX", "ALBX"},
        {"ALIX", "ALIX", "ALIX", "ALIX"},
        {"ALCX", "ALIX ALBX", "ALCX", "ALIX ALBX"},
        {"ALMX", "ALCX ALBX", "ALIX ALIX", "ALMX"},
        {"ALDX", "ALMX ALBX", "ALCX ALIX", "ALIX ALIX ALBX"},
        {"ALDX ALBX", "ALIX ALIX ALIX", "ALMX ALIX", "ALCX ALCX"},
        {"ALEX", "ALEX", "ALDX ALIX", "ALMX ALCX"},
        {"ALEX ALBX", "ALDX ALCX", "ALIX ALIX ALIX ALIX", "ALMX ALMX"},
    },
    {  // 14
        {"ARBX", "ARJX", "ARJX", "ARJX"},
        {"ARMX", "ARJX ARJX", "ARJX ARBX", "ARMX"},
        {"ARIX", "ARMX ARJX", "ARJX ARJX ARJX", "ARIX"},
        {"ARCX", "ARIX ARJX", "ARMX ARMX", "ARJX ARJX ARMX"},
        {"ARGX", "ARCX ARJX", "ARIX ARMX", "ARMX ARMX ARJX"},
        {"ARGX ARJX", "ARCX ARMX", "ARMX ARMX ARMX", "ARCX ARJX ARJX"},
        {"ARGX ARMX", "ARGX ARJX ARJX", "ARCX ARIX", "ARMX ARMX ARMX ARJX"},
        {"ARCX ARCX", "ARGX ARIX", "ARCX ARMX ARMX", "ARGX ARMX ARJX"},
    },
    {  // 15
        {"AUBX", "AGSL", "AGPC", "AGSL"},
        {"AGGZ", "AGPC AGSL", "AGSP", "AGSL AUBX"},
        {"AGGZ AGSL", "AGGZ AGPC", "AGSP AUBX AGPC", "AGSP AGPC"},
        {"AGGZ AGSP", "AGSP AGPC AUBX", "AGSL AGSL AUBX AGPC", "AGFL"},
        {"AGFL AGPC", "AGFL AGSL", "AGSP AGGZ AGPC", "AGHY"},
        {"AGHY AGSL", "AGHY AGPC", "AGFL AGSP", "AGFL AGGZ"},
        {"AGCY AGGZ", "AGPY AGSP", "AGCY AGSL AGSL", "AGFL AGSL AGSL AGPC"},
        {"AGGX AGHY", "AGCY AGFL", "AGGX AGSL AGPC AGPC", "AGCY AGSL AGGZ AGPC"},
    },
    {  // 16
        {"AOBX", "AJMX", "AJMX", "AJMX"},
        {"AJMX", "AJMX AOXX", "AOMX", "AOMX AOBX"},
        {"AJMX AOMX", "AOMX AOXX", "AOXX AJMX AOMX", "AJMX AOMX"},
        {"AOMX AJMX", "AOMX AJMX AJMX", "AOXX AOMX AJMX AOXX", "AOMX"},
        {"AJMX", "AJMX", "AJMX", "AOMX"},
        {"AJMX", "AJMX AOXX", "AOMX", "AOMX AOXX"},
        {"AJMX AOMX", "AOMX AOXX", "AOXX AOXX AOMX", "AJMX AOMX"},
        {"AOMX AJRX", "AOMX AJJX AOGX", "AOXX AOMX AJJX AOXX", "AJRX"},
    },
    {  // 17
        {"AOBX", "AOSX", "AQMX", "AOKX"},
        {"AOSX", "AOSX AQMX", "AOKX", "AOKX AOBX"},
        {"AOSX AOKX", "AOKX AQMX", "AQMX AOBX AOKX", "AQMX AOKX"},
        {"AQMX AOBX", "AOKX AOSX AOBX", "AQMX AOKX AOSX AQMX", "AQSX"},
        {"AOBX", "AOSX", "AOSX", "AOKX"},
        {"AOSX", "AOSX AQMX", "AOKX", "AOKX AQMX"},
        {"AOSX AOKX AQDX", "AOKX AQMX AQDX", "AQMX AQMX AOKX", "AQMX AOKX AQDX"},
        {"AOKX AQSX", "AOKX AONX AQSX", "AQMX AOKX AONX AQMX", "AQSX"},
    },
    {  // 18
        {"ANBX", "ANBX", "ADCX", "AEFX"},
        {"AEFX", "AEFX ADCX", "ANLX", "ANLX ANBX"},
        {"AEFX ANLX", "AEFX ADCX", "ADCX AEFX ANLX", "ADCX ANLX"},
        {"AEFX ANBX", "ANLX ADCX ANBX", "ADCX ANLX AEFX ANFX", "AEPX"},
        {"ADCX", "AEFX", "ANLX", "ANSX"},
        {"AEFX", "AEFX ADCX", "ANLX", "ANGX ANFX"},
        {"AEFX ADCX", "ANLX ADCX", "ADCX ADCX ANLX", "ADCX ANLX"},
        {"ANLX AEPX", "ANLX AAVX ANSX", "ADCX AEPX ANLX ADCX", "AEPX"},
    },
    {  // 19
        {"ABBX", "ABBX", "AIIX", "AIIX"},
        {"AIIX", "AIIX AICX", "AICX", "AIMX AICX"},
        {"AIIX AMJX", "AIIX AICX", "AICX AIIX AMJX", "AMJX AIMX"},
        {"AIIX ANBX", "AMJX AICX AIIX", "AIIX AMJX AEFX AIMX", "AIMX"},
        {"AMJX", "AIIX", "AMJX", "AIWX"},
        {"AIIX", "AMJX AICX", "AIMX", "AIWX AIMX"},
        {"AIIX AICX", "AMJX AICX", "AICX AICX AMJX", "AICX AMJX"},
        {"AMJX AIMX", "AMJX AIWX AIMX", "AICX AIMX AMJX AIWX", "AIMX"},
    },
};

// Indexed by level. Levels 0 to 3 add nothing, 4 to 6 add 1, 7 and 8 add 2, and 9 adds 3; from
// there each level adds one more up to 12 at level 18, and level 19 jumps to 15. The twenty values
// must keep step with kRetinueLevels: a larger constant would still compile, but the new levels
// would silently cost 0.
constexpr int kSurcharge[kRetinueLevels] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15};

// Both ends are tested because the race is a signed int used directly as the first index of the
// tables; the public lookups that take a race go through this before touching one.
bool knownRace(int race) { return race >= 0 && race < kRetinueRaces; }

// Turns a table string into a type code, with 0 standing for no unit. Null and strings shorter
// than four characters, such as the empty offer slots, give 0 without reaching makeTypeCode. The
// null test comes first because strlen may not be given a null pointer.
rules::TypeCode codeOf(const char* text) { return text && std::strlen(text) >= 4 ? rules::makeTypeCode(text) : 0; }

}  // namespace

// Returns 0 for an unknown race, for a slot outside 0 to 7 and for an empty slot alike, so a
// caller cannot tell these apart. The empty slots stand only at the end of a row: race 3 gives
// AAPE for slot 5 and 0 for slots 6 and 7. Keeping the rows packed this way lets a reader stop at
// the first 0.
rules::TypeCode recruitOfferCode(int race, int slot) {
    if (!knownRace(race) || slot < 0 || slot >= 8) return 0;
    return codeOf(kRecruitOffer[race][slot]);
}

// An unknown race gives 0 rather than an error, so callers need to handle 0 before using the
// result as a unit type.
rules::TypeCode raceFirstCode(int race) { return knownRace(race) ? codeOf(kFirstCodes[race]) : 0; }
// Follows the same rule as raceFirstCode: 0 for an unknown race, otherwise the code that also
// opens the race's offer row.
rules::TypeCode raceBaseCode(int race) { return knownRace(race) ? codeOf(kBaseCodes[race]) : 0; }

// Treats the race's whole table as one flat list in which the entry changes fastest, then the
// variant, then the bracket. With four variants of four entries, index 37 is bracket 2 (37 / 16),
// variant 1 (37 / 4 = 9, 9 % 4) and entry 1 (37 % 4). For race 0 that cell is "AHKX AHMX", so the
// result is AHMX.
rules::TypeCode computerArmyCode(int race, int index) {
    // Negative indexes are refused before the divisions, since C++ division and remainder would
    // carry the sign into the table position. The upper bound keeps the bracket inside the table
    // only while kArmyCodes does not exceed brackets times variants times entries, so these
    // constants must change together.
    if (!knownRace(race) || index < 0 || index >= kArmyCodes) return 0;
    const int bracket = index / (kArmyVariants * kArmyEntries);
    // Division and remainder have equal precedence and run left to right: the entry is stripped
    // off first, then the remainder picks the variant within its bracket.
    const int variant = index / kArmyEntries % kArmyVariants;
    const int entry = index % kArmyEntries;
    const char* codes = kComputerArmy[race][bracket][variant];
    // The fixed step of four letters and one space is why the lists must hold exactly four-letter
    // codes with single spaces between them. A doubled space or a longer code would shift every
    // later entry of that cell.
    const size_t at = static_cast<size_t>(entry) * 5;  // "XXXX " per entry
    // Most lists are shorter than the number of entries, and the places past their end yield 0.
    // The test asks for four characters, not five, because the last code has no space after it:
    // "AHKX AHMX" is 9 long, so entry 1 needs 5 + 4 = 9 and passes, while entry 2 needs 14 and
    // gives 0. Every cell must hold a string, if only an empty one, because strlen reads it
    // without a null test.
    if (std::strlen(codes) < at + 4) return 0;
    // The fifth, zeroed byte ends the copied code. In the table a code may be followed by a space
    // and further codes, so it is copied out to stand alone before the conversion.
    char code[5] = {};
    std::memcpy(code, codes + at, 4);
    return rules::makeTypeCode(code);
}

// Out-of-range levels take the nearest end of the table instead of failing: -3 counts as level 0
// and adds 0, while 25 counts as the top level and adds 15. Inside the range the value is read
// directly, so level 10 adds 4.
int levelSurcharge(int level) { return kSurcharge[std::clamp(level, 0, kRetinueLevels - 1)]; }

}  // namespace frontend
