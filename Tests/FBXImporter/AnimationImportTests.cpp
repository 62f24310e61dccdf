/*
 * Loads animation clips from the animated fixture and from hand-edited copies of it, comparing
 * every sampled frame with matrices computed here from the keyframe curves. ZRotationAt builds the
 * expected row-vector matrix, ExpectMatrixNear compares all sixteen entries within a small
 * tolerance, and LoadClip fails the test with LastError when a load reports failure. The error
 * cases are read through exceptions instead, because LoadAnimation throws for a backwards span,
 * bad keys, or a missing skeleton or stack. Each fixture test runs for every file form.
 */
#include "ImporterTestSupport.h"

#include <cmath>
#include <numbers>

using namespace KILNFBXImporter;
using namespace KilnTest;

namespace
{
    constexpr double Pi = std::numbers::pi;

    // The row-vector matrix of a rotation about Z by aDegrees and a translation.
    FBXMatrix ZRotationAt(double aDegrees, double x, double y)
    {
        // The rotation fills the upper 2x2 and the translation goes in row 3; for example, 90
        // degrees at (10, 0) gives row 0 = (0, 1) and row 3 = (10, 0).
        const double r = aDegrees * Pi / 180.0;
        FBXMatrix m;
        m(0, 0) = static_cast<float>(std::cos(r));
        m(0, 1) = static_cast<float>(std::sin(r));
        m(1, 0) = static_cast<float>(-std::sin(r));
        m(1, 1) = static_cast<float>(std::cos(r));
        m(3, 0) = static_cast<float>(x);
        m(3, 1) = static_cast<float>(y);
        return m;
    }

    void ExpectMatrixNear(const FBXMatrix& anActual, const FBXMatrix& anExpected, const std::string& aWhat)
    {
        // Checks all 16 entries with a 2e-4 tolerance for float rounding against the
        // double-precision expectations, and names the failing entry.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(anActual(r, c), anExpected(r, c), 2e-4f) << aWhat << " (" << r << ", " << c << ")";
    }

    FBXAnimation LoadClip(const std::filesystem::path& aPath)
    {
        FBXAnimation clip;
        // A failed load still returns the clip as it stands, and the failure message is LastError.
        EXPECT_TRUE(LoadAnimation(aPath.string(), clip)) << LastError;
        return clip;
    }
}

TEST_F(ImporterTest, TheFirstStackIsSampledAtEveryFrameWithHandComputedMatrices)
{
    // Every form of the same fixture must sample to the same matrices.
    for (FbxForm form : AllFbxForms)
    {
        SCOPED_TRACE(FormName(form));
        const auto path = FixtureInForm("animated.fbx", form, myFolder);
        const FBXAnimation clip = LoadClip(path);
        EXPECT_EQ(clip.path, path.string());
        EXPECT_EQ(clip.frameCount, 31u); // 0 to 1 s at 30 fps, both ends
        ASSERT_EQ(clip.frames.size(), 31u);
        EXPECT_FLOAT_EQ(clip.framesPerSecond, 30.0f);
        EXPECT_DOUBLE_EQ(clip.duration, 1.0);
        EXPECT_EQ(clip.jointNames, (std::vector<std::string>{"Root", "Mid", "Tip"}));

        for (uint32_t f = 0; f < clip.frameCount; ++f)
        {
            // Frame f is at t = f/30 s; for example, frame 15 is t = 0.5, with Root at 45 degrees
            // and Mid at 30 * (0.75 - 0.25) = 15 degrees.
            const double t = f / 30.0;
            const double root = 90.0 * t; // linear keys (the second stack holds Root at 45 degrees)
            const double mid = 30.0 * (3 * t * t - 2 * t * t * t); // cubic, flat tangents
            const double total = root + 15.0 + mid;            // Mid has a 15 degree pre-rotation
            const double r = root * Pi / 180.0, a = total * Pi / 180.0;
            const FBXAnimationFrame& frame = clip.frames[f];
            const std::string at = "frame " + std::to_string(f);

            ExpectMatrixNear(frame.localTransforms.at("Root"), ZRotationAt(root, 0, 0), at + " Root local");
            ExpectMatrixNear(frame.globalTransforms.at("Root"), ZRotationAt(root, 0, 0), at + " Root global");
            ExpectMatrixNear(frame.localTransforms.at("Mid"), ZRotationAt(15.0 + mid, 10, 0), at + " Mid local");
            // Mid sits 10 units along Root's rotated x axis, so its global origin is Root's
            // rotation applied to (10, 0).
            const double midX = 10 * std::cos(r), midY = 10 * std::sin(r);
            ExpectMatrixNear(frame.globalTransforms.at("Mid"), ZRotationAt(total, midX, midY), at + " Mid global");
            ExpectMatrixNear(frame.localTransforms.at("Tip"), ZRotationAt(0, 10, 0), at + " Tip local");
            // Tip sits another 10 units along the total angle, and the socket 5 units further
            // along it.
            const double tipX = midX + 10 * std::cos(a), tipY = midY + 10 * std::sin(a);
            ExpectMatrixNear(frame.globalTransforms.at("Tip"), ZRotationAt(total, tipX, tipY), at + " Tip global");
            ExpectMatrixNear(frame.socketTransforms.at("hand_skt"),
                             ZRotationAt(total, tipX + 5 * std::cos(a), tipY + 5 * std::sin(a)), at + " socket");

            // The event's translation is (0, 1, 0) on frames 10 and 11 only.
            EXPECT_EQ(frame.triggeredEvents.count("step_evt"), (f == 10 || f == 11) ? 1u : 0u) << at;
        }
    }
}

TEST_F(ImporterTest, ATakeLastsFromItsStartToItsStopAndABackwardsSpanThrows)
{
    const std::string text = ReadWholeFile(FbxFixture("animated.fbx"));
    // A take from 0.5 s to 1 s: frames 15 to 30 of the keys, and half a second long.
    const FBXAnimation late = LoadClip(WriteTextFile(myFolder, "late.fbx", Replaced(text, "LocalTime: 0,", "LocalTime: 23093079000,")));
    // Frames 15 to 30 inclusive make 16 frames; the first holds Root at 90 * 0.5 = 45 degrees and
    // the last at 90.
    EXPECT_EQ(late.frameCount, 16u);
    ASSERT_EQ(late.frames.size(), 16u);
    EXPECT_DOUBLE_EQ(late.duration, 0.5);
    ExpectMatrixNear(late.frames[0].localTransforms.at("Root"), ZRotationAt(45.0, 0, 0), "first frame");
    ExpectMatrixNear(late.frames[15].localTransforms.at("Root"), ZRotationAt(90.0, 0, 0), "last frame");
    // A take whose start equals its stop still yields one frame, with zero duration.
    const FBXAnimation clip = LoadClip(WriteTextFile(myFolder, "one_frame.fbx", Replaced(text, "LocalTime: 0,46186158000", "LocalTime: 0,0")));
    EXPECT_EQ(clip.frameCount, 1u);
    EXPECT_EQ(clip.frames.size(), 1u);
    EXPECT_DOUBLE_EQ(clip.duration, 0.0);
    // A stack ending before it starts.
    const auto path = WriteTextFile(myFolder, "backwards.fbx", Replaced(text, "LocalTime: 0,46186158000", "LocalTime: 46186158000,0"));
    FBXAnimation backwards;
    // A stop before the start makes LoadAnimation throw rather than return false.
    EXPECT_THROW(LoadAnimation(path.string(), backwards), std::runtime_error);
}

TEST_F(ImporterTest, EventFiresOnTheSumOfItsTranslationNotItsLength)
{
    // A static X of -1: frames 10 and 11 hold (-1, 1, 0), whose sum is zero, so they do not
    // fire, while every other frame (-1, 0, 0) does.
    std::string text = ReadWholeFile(FbxFixture("animated.fbx"));
    // Changes the event node's static X translation from 0.0 to -1.0; the search text must match
    // the fixture exactly, or Replaced fails the test.
    text = Replaced(text, "\"Model::step_evt\", \"Null\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\", 0.0",
                    "\"Model::step_evt\", \"Null\" {\n\t\tVersion: 232\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\", -1.0");
    const FBXAnimation clip = LoadClip(WriteTextFile(myFolder, "balanced.fbx", text));
    ASSERT_EQ(clip.frames.size(), 31u);
    // Each firing frame holds exactly one event here, so the count per frame is either 0 or 1.
    for (uint32_t f = 0; f < 31; ++f)
        EXPECT_EQ(clip.frames[f].triggeredEvents.size(), (f == 10 || f == 11) ? 0u : 1u) << f;
}

TEST_F(ImporterTest, AnimationErrorsAfterImportAreThrown)
{
    const std::string cube = FbxFixture("cube.fbx").string(), skinned = FbxFixture("skinned.fbx").string();
    FBXAnimation clip, other;
    // A file with no skeleton and one with no animation stack both throw, and each message names
    // the file in brackets.
    EXPECT_EQ(ThrownMessage([&] { LoadAnimation(cube, clip); }), "The file [" + cube + "] has no skeleton!");
    EXPECT_EQ(ThrownMessage([&] { LoadAnimation(skinned, other); }), "The file [" + skinned + "] has no animation stack!");
}
