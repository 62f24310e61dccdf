// The editor rows, driven through a real Dear ImGui context: each test draws rows into a
// two-column table, moves the mouse, clicks, drags, types and drops payloads, and checks
// what the rows report and what they stored.
#include "Support/ImGuiHarness.h"

#include "PropertyTestTypes.h"

#include "forge/properties/PropertyEditorHooks.h"

#include <gtest/gtest.h>

#include <string>

using Kiln::Property;
using KilnTest::ImGuiHarness;
using namespace PropertyTest;

namespace
{
    // One property drawn as one labelled row; every report of a change is remembered.
    struct EditedProperty
    {
        // The property the row edits. Copies of a Property share a pooled value: the tests check
        // reference counts to show that an edit clones the value instead of writing through to the
        // copies.
        Property myProperty;
        // Passed to DrawEditor each frame. It is also the first element of every id path the tests
        // hand to FindItem for this row.
        const char* myLabel;
        // An empty description draws no help marker. The help-marker test relies on this default
        // for its plain row.
        const char* myDescription = "";
        // Stays true once any frame reports a change. myChangeCount counts every reporting frame,
        // so a test can tell one edit from repeated reports.
        bool myChanged = false;
        int myChangeCount = 0;

        // The closure captures this, so the struct must stay in place and outlive every frame
        // drawn with these rows. A copied EditedProperty would still update the original's fields.
        ImGuiHarness::Rows Rows()
        {
            return [this] {
                // A true return is this frame's report of a change. Each report bumps the count,
                // even when the value ends up back where it started.
                if (myProperty.GetType()->DrawEditor(myProperty.GetData(), myLabel, myDescription))
                {
                    myChanged = true;
                    ++myChangeCount;
                }
            };
        }
    };

    // Resets the editor hooks whatever a test does.
    class PropertyEditor : public ::testing::Test
    {
    protected:
        // Both hooks are globals. Clearing them after each test keeps a hook installed by one test
        // from reaching a later test that checks the behaviour without it.
        void TearDown() override
        {
            Kiln::gAssetBrowserHook = nullptr;
            Kiln::gEditorModelLookup = nullptr;
        }

        // gtest builds a new fixture per test, so each test gets its own harness and context.
        ImGuiHarness myImGui;
    };

    // Set by a test before it clicks a "Set From AssetBrowser" button. SelectInBrowser hands this
    // value out.
    Kiln::StringId theBrowserSelection;
    // Installed as gAssetBrowserHook. It writes theBrowserSelection into the path the row passes,
    // whatever that path held.
    void SelectInBrowser(Kiln::StringId& aPath)
    {
        aPath = theBrowserSelection;
    }

    // Installed as gEditorModelLookup. It recognises two paths and returns false for any other
    // path, so the row then finds no model to show textures for.
    bool LookUpTestModels(Kiln::StringId aPath, Kiln::EditorModelView& aView)
    {
        if (aPath == Id("models/one.fbx"))
        {
            aView.myMeshCount = 1;
            aView.myMeshNames[0] = "Only";
            return true;
        }
        if (aPath == Id("models/six.fbx"))
        {
            // Six meshes are reported but only four names are filled. The many-meshes test expects
            // nodes only for indices 0 to 3.
            aView.myMeshCount = 6;
            static const char* names[] = {"Head", "Body", "Legs", "Arms"};
            for (int i = 0; i < 4; ++i)
                aView.myMeshNames[i] = names[i];
            return true;
        }
        return false;
    }
}

TEST_F(PropertyEditor, ACheckboxClickTogglesABoolAndReportsIt)
{
    EditedProperty edited{Property(TypeOf<bool>()), "Visible"};
    const auto rows = edited.Rows();
    // The id path runs from the row label down to the widget. Finding the box must not itself
    // report a change, which the next check confirms.
    const auto box = myImGui.FindItem(rows, {"Visible", "##"});
    ASSERT_TRUE(box.has_value());
    EXPECT_FALSE(edited.myChanged);

    // A new bool property starts false, so one click must make it true and report it.
    myImGui.Click(rows, *box);
    EXPECT_TRUE(edited.myChanged);
    EXPECT_TRUE(edited.myProperty.GetValue<bool>());
}

TEST_F(PropertyEditor, DraggingIntAndFloatRowsMovesOneUnitPerPixel)
{
    // Two rows share one rows closure, so each frame draws both and a drag on one can be checked
    // against the other.
    EditedProperty count{Property(TypeOf<std::int32_t>()), "Count"};
    count.myProperty.GetValue<std::int32_t>() = 3;
    EditedProperty speed{Property(TypeOf<float>()), "Speed"};
    speed.myProperty.GetValue<float>() = 1.5f;
    const auto rows = [&] {
        count.Rows()();
        speed.Rows()();
    };

    const auto countDrag = myImGui.FindItem(rows, {"Count", "##"});
    const auto speedDrag = myImGui.FindItem(rows, {"Speed", "##"});
    ASSERT_TRUE(countDrag.has_value());
    ASSERT_TRUE(speedDrag.has_value());
    // Rows stack in the order they are drawn: Speed, drawn second, sits lower.
    EXPECT_GT(speedDrag->y, countDrag->y);

    // At one unit per pixel, 10 px to the right moves 3 to 13.
    myImGui.Drag(rows, *countDrag, ImVec2(10.0f, 0.0f));
    EXPECT_TRUE(count.myChanged);
    EXPECT_EQ(count.myProperty.GetValue<std::int32_t>(), 13);
    // The untouched row reports nothing, even though it is drawn in every frame of the drag.
    EXPECT_FALSE(speed.myChanged);

    myImGui.Drag(rows, *speedDrag, ImVec2(-4.0f, 0.0f));
    EXPECT_TRUE(speed.myChanged);
    // Dragging 4 px left moves 1.5 to -2.5.
    EXPECT_FLOAT_EQ(speed.myProperty.GetValue<float>(), -2.5f);
}

TEST_F(PropertyEditor, AFloat3DragThatLeavesTheNumbersReportsNoChange)
{
    EditedProperty offset{Property(TypeOf<Kiln::Vector3<float>>()), "Offset"};
    offset.myProperty.GetValue<Kiln::Vector3<float>>() = {1.0f, 2.0f, 3.0f};
    const auto rows = offset.Rows();
    // The id path adds a component index and an empty name to reach a single component of the
    // vector.
    const auto x = myImGui.FindItem(rows, {"Offset", "##", 0, ""});
    const auto z = myImGui.FindItem(rows, {"Offset", "##", 2, ""});
    ASSERT_TRUE(x.has_value());
    ASSERT_TRUE(z.has_value());
    // Components are laid out left to right, so z lies to the right of x.
    EXPECT_GT(z->x, x->x);

    // Pressing and releasing without moving edits nothing.
    myImGui.Drag(rows, *x, ImVec2(0.0f, 0.0f));
    EXPECT_FALSE(offset.myChanged);
    EXPECT_EQ(offset.myProperty.GetValue<Kiln::Vector3<float>>(), Kiln::Vector3<float>(1.0f, 2.0f, 3.0f));

    myImGui.Drag(rows, *z, ImVec2(3.0f, 0.0f));
    EXPECT_TRUE(offset.myChanged);
    // Dragging 3 px right moves z from 3 to 6; x and y keep their values.
    EXPECT_EQ(offset.myProperty.GetValue<Kiln::Vector3<float>>(), Kiln::Vector3<float>(1.0f, 2.0f, 6.0f));
}

TEST_F(PropertyEditor, Float2AndFloat4RowsEditTheirComponents)
{
    EditedProperty size{Property(TypeOf<Kiln::Vector2<float>>()), "Size"};
    EditedProperty bounds{Property(TypeOf<Kiln::Vector4<float>>()), "Bounds"};
    const auto rows = [&] {
        size.Rows()();
        bounds.Rows()();
    };
    // A new vector property is all zeros, so each drag's result is just its pixel count.
    const auto sizeY = myImGui.FindItem(rows, {"Size", "##", 1, ""});
    const auto boundsW = myImGui.FindItem(rows, {"Bounds", "##", 3, ""});
    ASSERT_TRUE(sizeY.has_value());
    ASSERT_TRUE(boundsW.has_value());

    myImGui.Drag(rows, *sizeY, ImVec2(7.0f, 0.0f));
    myImGui.Drag(rows, *boundsW, ImVec2(-5.0f, 0.0f));
    EXPECT_EQ(size.myProperty.GetValue<Kiln::Vector2<float>>(), Kiln::Vector2<float>(0.0f, 7.0f));
    EXPECT_EQ(bounds.myProperty.GetValue<Kiln::Vector4<float>>(), Kiln::Vector4<float>(0.0f, 0.0f, 0.0f, -5.0f));
    // A drag spans several frames yet is reported once per row: Size moves 0 to 7 and Bounds w
    // moves 0 to -5.
    EXPECT_EQ(size.myChangeCount, 1);
    EXPECT_EQ(bounds.myChangeCount, 1);
}

TEST_F(PropertyEditor, AColorRowEditsFloatChannels)
{
    EditedProperty tint{Property(TypeOf<Kiln::Color>()), "Tint"};
    tint.myProperty.GetValue<Kiln::Color>() = {0.5f, 0.5f, 0.5f, 1.0f};
    const auto rows = tint.Rows();
    // The red channel is reached through the "##X" id under the row's hidden-label item.
    const auto red = myImGui.FindItem(rows, {"Tint", "##", "##X"});
    ASSERT_TRUE(red.has_value());

    // Floating-point channels move 1/255 per pixel.
    myImGui.Drag(rows, *red, ImVec2(51.0f, 0.0f));
    EXPECT_TRUE(tint.myChanged);
    const Kiln::Color color = tint.myProperty.GetValue<Kiln::Color>();
    // 51 px × 1/255 adds 0.2, so red goes from 0.5 to 0.7. The tolerance absorbs float rounding.
    EXPECT_NEAR(color.r, 0.7f, 1e-3f);
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.a, 1.0f);
}

TEST_F(PropertyEditor, TypingIntoAStringIdRowInternsTheText)
{
    EditedProperty name{Property(TypeOf<Kiln::StringId>()), "Name"};
    name.myProperty.GetValue<Kiln::StringId>() = Id("Editor/ab");
    const auto rows = name.Rows();
    const auto input = myImGui.FindItem(rows, {"Name", "##"});
    ASSERT_TRUE(input.has_value());

    // The click only focuses the text field. Nothing is stored until text arrives.
    myImGui.Click(rows, *input);
    EXPECT_FALSE(name.myChanged);
    myImGui.TypeText("c");
    // The typed character lands after the existing text. The change is reported in the frame that
    // sees it, and the id is re-interned from the whole text.
    myImGui.Frame(rows);
    EXPECT_TRUE(name.myChanged);
    EXPECT_EQ(name.myProperty.GetValue<Kiln::StringId>(), Id("Editor/abc"));
}

TEST_F(PropertyEditor, AStringIdLongerThanTheSharedBufferIsOnlyShownCut)
{
    // The 300 characters exceed the buffer the row shows text through. Drawing alone must neither
    // report a change nor shorten the stored id.
    const std::string longText(300, 'q');
    EditedProperty name{Property(TypeOf<Kiln::StringId>()), "Long"};
    name.myProperty.GetValue<Kiln::StringId>() = Id(longText.c_str());
    const auto rows = name.Rows();
    for (int i = 0; i < 3; ++i)
        myImGui.Frame(rows);
    EXPECT_FALSE(name.myChanged);
    EXPECT_EQ(name.myProperty.GetValue<Kiln::StringId>(), Id(longText.c_str()));
}

TEST_F(PropertyEditor, AHelpMarkerShowsTheDescriptionWhenHovered)
{
    EditedProperty jump{Property(TypeOf<float>()), "Jump", "How high the player jumps, in units."};
    const auto rows = jump.Rows();
    const auto drag = myImGui.FindItem(rows, {"Jump", "##"});
    ASSERT_TRUE(drag.has_value());
    // Nothing is hovered yet, so no tooltip shows.
    EXPECT_FALSE(myImGui.IsTooltipVisible());

    // The marker sits beside the label in the left column, on the row of the drag.
    const auto tooltipAnywhereLeft = [&](const ImGuiHarness::Rows& someRows, ImVec2 aWidget) {
        // The scan runs from 12 px above to 16 px below the widget's y, and across x from 1 to 290
        // px, in 3 px steps. Each position gets its own frame so hover state can update. It stops
        // at the first tooltip found.
        for (float y = aWidget.y - 12.0f; y < aWidget.y + 16.0f; y += 3.0f)
        {
            for (float x = 1.0f; x < 290.0f; x += 3.0f)
            {
                myImGui.SetMouse(ImVec2(x, y), false);
                myImGui.Frame(someRows);
                if (myImGui.IsTooltipVisible())
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(tooltipAnywhereLeft(rows, *drag));

    EditedProperty plain{Property(TypeOf<float>()), "Plain"};
    const auto plainRows = plain.Rows();
    const auto plainDrag = myImGui.FindItem(plainRows, {"Plain", "##"});
    ASSERT_TRUE(plainDrag.has_value());
    // The plain row keeps the default empty description, so no marker exists anywhere in the
    // scanned band.
    EXPECT_FALSE(tooltipAnywhereLeft(plainRows, *plainDrag));
}

TEST_F(PropertyEditor, PoseRowsNeverReportAChange)
{
    Property pose(TypeOf<Kiln::PoseAndMotion>());
    bool changed = false;
    const auto rows = [&] {
        // The first draw uses the labelled form. The second draw, after a manual TableNextRow and
        // a move to column 1, uses the label-less form with null label and description.
        changed |= pose.GetType()->DrawEditor(pose.GetData(), "Pose", "");
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(1);
        changed |= pose.GetType()->DrawEditor(pose.GetData(), nullptr, nullptr);
    };
    // A press in one frame and a release in the next, over the rows, must change nothing.
    myImGui.SetMouse(ImVec2(300.0f, 10.0f), true);
    myImGui.Frame(rows);
    myImGui.SetMouse(ImVec2(300.0f, 10.0f), false);
    myImGui.Frame(rows);
    EXPECT_FALSE(changed);
}

TEST_F(PropertyEditor, SetFromAssetBrowserClonesASharedSceneReference)
{
    Kiln::gAssetBrowserHook = &SelectInBrowser;
    theBrowserSelection = Id("scenes/next.ksc");

    EditedProperty next{Property(TypeOf<SceneValue>()), "Next Level"};
    // GetMutable writes into the value before the copy below exists, so no clone is involved here.
    next.myProperty.GetValue<SceneValue>().GetMutable().myScenePath = Id("scenes/first.ksc");
    const Property shared = next.myProperty;
    // The copy shares the pooled scene object: two references.
    ASSERT_EQ(shared.GetValue<SceneValue>().GetReferenceCount(), 2u);

    const auto rows = next.Rows();
    const auto set = myImGui.FindItem(rows, {"Next Level", "Set From AssetBrowser"});
    const auto clear = myImGui.FindItem(rows, {"Next Level", "Clear"});
    ASSERT_TRUE(set.has_value());
    ASSERT_TRUE(clear.has_value());
    // Clear sits to the right of Set, on the same line.
    EXPECT_GT(clear->x, set->x);
    EXPECT_EQ(clear->y, set->y);

    myImGui.Click(rows, *set);
    EXPECT_EQ(next.myChangeCount, 1);
    EXPECT_EQ(next.myProperty.GetValue<SceneValue>()->myScenePath, Id("scenes/next.ksc"));
    // Setting cloned the shared object. The copy keeps first.ksc, and each side now holds its own
    // object with one reference.
    EXPECT_EQ(shared.GetValue<SceneValue>()->myScenePath, Id("scenes/first.ksc"));
    EXPECT_EQ(shared.GetValue<SceneValue>().GetReferenceCount(), 1u);
    EXPECT_EQ(next.myProperty.GetValue<SceneValue>().GetReferenceCount(), 1u);

    // The same selection again changes nothing.
    myImGui.Click(rows, *set);
    EXPECT_EQ(next.myChangeCount, 1);

    // Clear nulls the path and reports it. A second Clear on an already null path reports nothing.
    myImGui.Click(rows, *clear);
    EXPECT_EQ(next.myChangeCount, 2);
    EXPECT_TRUE(next.myProperty.GetValue<SceneValue>()->myScenePath.IsNull());
    myImGui.Click(rows, *clear);
    EXPECT_EQ(next.myChangeCount, 2);
}

TEST_F(PropertyEditor, WithoutTheHookThereIsNoAssetBrowserButton)
{
    EditedProperty clip{Property(TypeOf<ClipValue>()), "Clip"};
    const auto rows = clip.Rows();
    // With gAssetBrowserHook null, only the Clear button is drawn.
    EXPECT_FALSE(myImGui.FindItem(rows, {"Clip", "Set From AssetBrowser"}).has_value());
    const auto clear = myImGui.FindItem(rows, {"Clip", "Clear"});
    ASSERT_TRUE(clear.has_value());

    // Clearing the shared default changes nothing and leaves the default shared.
    myImGui.Click(rows, *clear);
    EXPECT_FALSE(clip.myChanged);
    // A default ClipValue shares the pool's default object. The count staying at
    // POOL_DEFAULT_OBJECT_COUNT shows that clearing an already null path cloned nothing.
    EXPECT_EQ(clip.myProperty.GetValue<ClipValue>().GetReferenceCount(), Kiln::impl::POOL_DEFAULT_OBJECT_COUNT);
}

TEST_F(PropertyEditor, APathDropAcceptsOnlyItsPayloadType)
{
    EditedProperty clip{Property(TypeOf<ClipValue>()), "Clip"};
    const auto rows = clip.Rows();

    // A payload of another type is refused: DropPayload returns false and the path stays null.
    EXPECT_FALSE(myImGui.DropPayload(rows, ".ksc", "scenes/wrong.ksc"));
    EXPECT_FALSE(clip.myChanged);
    EXPECT_TRUE(clip.myProperty.GetValue<ClipValue>()->myClipPath.IsNull());

    ASSERT_TRUE(myImGui.DropPayload(rows, ".kacl", "clips/run.kacl"));
    EXPECT_EQ(clip.myChangeCount, 1);
    EXPECT_EQ(clip.myProperty.GetValue<ClipValue>()->myClipPath, Id("clips/run.kacl"));
    // The default object was cloned, not written.
    EXPECT_EQ(clip.myProperty.GetValue<ClipValue>().GetReferenceCount(), 1u);
    // A newly made ClipValue still has a null path, so the default object was not written to.
    EXPECT_TRUE(ClipValue()->myClipPath.IsNull());
}

TEST_F(PropertyEditor, SpriteRowsEditSlotsSizeAndPivotOnAClone)
{
    EditedProperty sprite{Property(TypeOf<SpriteValue>()), "Sprite"};
    // Slot 2 is filled before the copy is taken, so both share it until an edit clones.
    sprite.myProperty.GetValue<SpriteValue>().GetMutable().myTextures[2] = Id("textures/mat.dds");
    const Property shared = sprite.myProperty;
    const auto rows = sprite.Rows();

    // The first ".dds" target from the top is the colour slot.
    ASSERT_TRUE(myImGui.DropPayload(rows, ".dds", "textures/color.dds"));
    EXPECT_EQ(sprite.myChangeCount, 1);
    EXPECT_EQ(sprite.myProperty.GetValue<SpriteValue>()->myTextures[0], Id("textures/color.dds"));
    // The copy taken before the drop still has an empty colour slot.
    EXPECT_TRUE(shared.GetValue<SpriteValue>()->myTextures[0].IsNull());

    // Texture slots are addressed by index under the row label. Slot 2 holds the pre-set material
    // texture.
    const auto clearMaterial = myImGui.FindItem(rows, {"Sprite", 2, "Clear"});
    ASSERT_TRUE(clearMaterial.has_value());
    myImGui.Click(rows, *clearMaterial);
    EXPECT_EQ(sprite.myChangeCount, 2);
    EXPECT_TRUE(sprite.myProperty.GetValue<SpriteValue>()->myTextures[2].IsNull());
    EXPECT_EQ(shared.GetValue<SpriteValue>()->myTextures[2], Id("textures/mat.dds"));

    const auto sizeX = myImGui.FindItem(rows, {"Sprite", "##size", 0, ""});
    const auto pivotY = myImGui.FindItem(rows, {"Sprite", "##pivot", 1, ""});
    ASSERT_TRUE(sizeX.has_value());
    ASSERT_TRUE(pivotY.has_value());
    EXPECT_GT(pivotY->y, sizeX->y);
    myImGui.Drag(rows, *sizeX, ImVec2(-20.0f, 0.0f));
    myImGui.Drag(rows, *pivotY, ImVec2(4.0f, 0.0f));
    EXPECT_EQ(sprite.myChangeCount, 4);
    // Size x 100 − 20 = 80; pivot y 0.5 + 4 = 4.5. The count reaches 4 because each of the four
    // edits reports once.
    EXPECT_EQ(sprite.myProperty.GetValue<SpriteValue>()->mySize, Kiln::Vector2<float>(80.0f, 100.0f));
    EXPECT_EQ(sprite.myProperty.GetValue<SpriteValue>()->myPivot, Kiln::Vector2<float>(0.5f, 4.5f));
    EXPECT_EQ(shared.GetValue<SpriteValue>()->mySize, Kiln::Vector2<float>(100.0f, 100.0f));
    // The copy is the sole holder of the original object, since the row moved to a clone at its
    // first edit.
    EXPECT_EQ(shared.GetValue<SpriteValue>().GetReferenceCount(), 1u);
}

TEST_F(PropertyEditor, WithoutALabelPathRowsShowOnlyTheirPath)
{
    Property sprite(TypeOf<SpriteValue>());
    Property model(TypeOf<ModelValue>());
    model.GetValue<ModelValue>().GetMutable().myPath = Id("models/one.fbx");
    // The lookup is installed so that one.fbx would have textures to show if the label-less form
    // drew any.
    Kiln::gEditorModelLookup = &LookUpTestModels;
    bool changed = false;
    const auto rows = [&] {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(1);
        changed |= sprite.GetType()->DrawEditor(sprite.GetData(), nullptr, nullptr);
        changed |= model.GetType()->DrawEditor(model.GetData(), nullptr, nullptr);
    };
    EXPECT_FALSE(myImGui.FindItem(rows, {"Clear"}).has_value());
    EXPECT_FALSE(myImGui.FindItem(rows, {"Textures"}).has_value());
    // The label-less sprite row offers no drop target, and no step here reports a change.
    EXPECT_FALSE(myImGui.DropPayload(rows, ".dds", "textures/x.dds"));
    EXPECT_FALSE(changed);
}

TEST_F(PropertyEditor, AModelWithOneMeshEditsItsTextureSlotsDirectly)
{
    Kiln::gAssetBrowserHook = &SelectInBrowser;
    theBrowserSelection = Id("textures/normal.dds");

    EditedProperty hero{Property(TypeOf<ModelValue>()), "Hero"};
    const auto rows = hero.Rows();
    // No path, no tree.
    EXPECT_FALSE(myImGui.FindItem(rows, {"Hero", "Textures"}).has_value());

    // Dropping a ".fbx" path is the first change this row reports.
    ASSERT_TRUE(myImGui.DropPayload(rows, ".fbx", "models/one.fbx"));
    EXPECT_EQ(hero.myProperty.GetValue<ModelValue>()->myPath, Id("models/one.fbx"));
    // Without the model factory's lookup there is nothing to show textures of.
    EXPECT_FALSE(myImGui.FindItem(rows, {"Hero", "Textures"}).has_value());

    Kiln::gEditorModelLookup = &LookUpTestModels;
    // Once the lookup knows one.fbx, the Textures tree appears for the same path.
    const auto tree = myImGui.FindItem(rows, {"Hero", "Textures"});
    ASSERT_TRUE(tree.has_value());
    // Slot buttons stay hidden until the tree is opened.
    EXPECT_FALSE(myImGui.FindItem(rows, {"Hero", "Textures", 0, 1, "Set From AssetBrowser"}).has_value());
    myImGui.Click(rows, *tree);

    // The copy is taken after the drop, so the set below must clone again to leave it untouched.
    const Property shared = hero.myProperty;
    // With one mesh, the slots sit under mesh index 0 with no mesh node to open first.
    const auto setNormal = myImGui.FindItem(rows, {"Hero", "Textures", 0, 1, "Set From AssetBrowser"});
    ASSERT_TRUE(setNormal.has_value());
    myImGui.Click(rows, *setNormal);
    // Count 2: one for the drop, one for setting mesh 0's slot 1 from the browser selection.
    EXPECT_EQ(hero.myChangeCount, 2);
    EXPECT_EQ(hero.myProperty.GetValue<ModelValue>()->myTextures[0][1], Id("textures/normal.dds"));
    EXPECT_TRUE(shared.GetValue<ModelValue>()->myTextures[0][1].IsNull());
    EXPECT_EQ(hero.myProperty.GetValue<ModelValue>()->myPath, Id("models/one.fbx"));
}

TEST_F(PropertyEditor, AModelWithManyMeshesShowsFourMeshNodes)
{
    Kiln::gEditorModelLookup = &LookUpTestModels;
    EditedProperty boss{Property(TypeOf<ModelValue>()), "Boss"};
    boss.myProperty.GetValue<ModelValue>().GetMutable().myPath = Id("models/six.fbx");
    boss.myProperty.GetValue<ModelValue>().GetMutable().myTextures[1][3] = Id("textures/fx.dds");
    const auto rows = boss.Rows();

    const auto tree = myImGui.FindItem(rows, {"Boss", "Textures"});
    ASSERT_TRUE(tree.has_value());
    myImGui.Click(rows, *tree);
    EXPECT_TRUE(myImGui.FindItem(rows, {"Boss", "Textures", 3, "Arms"}).has_value());
    // Six meshes are reported, but nodes stop at index 3, the last named mesh.
    EXPECT_FALSE(myImGui.FindItem(rows, {"Boss", "Textures", 4, ""}).has_value());

    const auto body = myImGui.FindItem(rows, {"Boss", "Textures", 1, "Body"});
    ASSERT_TRUE(body.has_value());
    // The Body node must be opened before its slot buttons exist.
    myImGui.Click(rows, *body);
    const auto clearEffects = myImGui.FindItem(rows, {"Boss", "Textures", 1, "Body", 3, "Clear"});
    ASSERT_TRUE(clearEffects.has_value());
    myImGui.Click(rows, *clearEffects);
    // The preset fx texture at mesh 1, slot 3 is the only edit, so it is reported once.
    EXPECT_EQ(boss.myChangeCount, 1);
    EXPECT_TRUE(boss.myProperty.GetValue<ModelValue>()->myTextures[1][3].IsNull());
}
