// The editor's fitting of terrain edges: the passes that pick a type whose edge codes match the
// groups around a block.
#include "terrain_fixture.h"

namespace {

using terraintest::packType;
using terraintest::PackType;
using terraintest::TerrainHarness;

PackType fitType(const char* code, const char* edge, bool fit = true) {
    PackType t = packType(code, 0, 0);
    t.fit = fit;
    t.useInFit = true;
    t.edge = edge;
    return t;
}

class TerrainFitting : public ::testing::Test {
protected:
    int index(const char* code) const { return h.view->terrain().findTerrainType(view::terrainCodeOf(code)); }
    std::string codeAt(int bx, int by) const {
        const uint32_t code = h.view->terrain().block(bx, by)->code;
        return std::string{static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
                           static_cast<char>(code >> 24)};
    }
    TerrainHarness h;
};

// Group 3 has no alternative group (its subgroup is itself): passes 0 and 6.
TEST_F(TerrainFitting, ExactEdgesFirstThenTheSameSides) {
    h.writePack("Land", {fitType("TGX0", "3,3,3,3,3,3,3,3"), fitType("TEDG", "3,3,9,3,3,3,3,3"), fitType("TSIX", "3,3,3,7,3,3,3,3"),
                         fitType("TOFF", "9,9,9,9,9,9,9,9", false)},
                3, 3);
    h.writePack("Sea", {fitType("TSEA", "0,0,0,0,0,0,0,0", false)}, 9, 9);
    view::TerrainSystem& terrain = h.constructView(30, 30);  // 3 x 3 blocks of "TGX0"
    terrain.setMapBlock(20, 10, index("TSEA"));
    h.view->redrawList().fullRedraw = 0;
    terrain.smoothMapBlocks();
    EXPECT_EQ(h.view->redrawList().fullRedraw, 1);
    // Pass 0: sea to the east, all else its own group.
    EXPECT_EQ(codeAt(1, 1), "TEDG");
    EXPECT_EQ(terrain.block(1, 1)->index, index("TEDG"));
    // Pass 6: sea to the south-east only; the type whose code 3 alone differs from the group.
    EXPECT_EQ(codeAt(1, 0), "TSIX");
    // Nothing fits sea to the south or north-east: the block stays.
    EXPECT_EQ(codeAt(2, 0), "TGX0");
    EXPECT_EQ(codeAt(1, 2), "TGX0");
    // Surrounded by its own group (the map's edge counts as its own): the plain type.
    EXPECT_EQ(codeAt(0, 0), "TGX0");
    // A block whose type is not fitted is left alone.
    EXPECT_EQ(codeAt(2, 1), "TSEA");
}

// Group 2 is a subgroup of group 1, and the sea's subgroup 8 one of group 9: the passes with the
// alternative groups, for a block surrounded by sea.
TEST(TerrainFittingAlias, AlternativeGroupsOfTheNeighbours) {
    struct Case {
        std::vector<PackType> candidates;
        const char* chosen;
        const char* why;
    };
    const Case cases[] = {
        {{fitType("TALI", "9,9,9,9,9,9,9,9"), fitType("TSID", "8,5,8,5,8,5,8,5")}, "TALI",
         "pass 1: every code is the neighbours' group"},
        {{fitType("TSID", "8,5,8,5,8,5,8,5"), fitType("TSIK", "9,5,9,5,9,5,9,5")}, "TSID",
         "pass 4 before 5: the sides are the neighbours' subgroups"},
        {{fitType("TSIK", "9,5,9,5,9,5,9,5")}, "TSIK", "pass 5: the sides are the neighbours' group"},
        {{fitType("TNOT", "4,4,4,4,4,4,4,4")}, "TGX0", "pass 6 is not tried for a group with an alternative"},
    };
    for (const Case& c : cases) {
        TerrainHarness h;
        std::vector<PackType> land = {fitType("TGX0", "0,0,0,0,0,0,0,0")};
        land[0].useInFit = false;
        land.insert(land.end(), c.candidates.begin(), c.candidates.end());
        h.writePack("Land", land, 1, 2);
        h.writePack("Sea", {fitType("TSEA", "0,0,0,0,0,0,0,0", false)}, 9, 8);
        view::TerrainSystem& terrain = h.constructView(30, 30);
        const int sea = terrain.findTerrainType(view::terrainCodeOf("TSEA"));
        for (int bx = 0; bx < 3; ++bx) {
            for (int by = 0; by < 3; ++by) {
                if (bx != 1 || by != 1) terrain.setMapBlock(bx * 10, by * 10, sea);
            }
        }
        terrain.smoothMapBlocks();
        EXPECT_EQ(terrain.block(1, 1)->code, view::terrainCodeOf(c.chosen)) << c.why;
    }
}

}  // namespace
