/*
 * Builds an in-memory FBX document of a skinned grid mesh for tests: a square of aQuadsPerSide by
 * aQuadsPerSide quads with per-corner normals, UVs and one material, bound by a single skin to a
 * chain of joints along X. Control point positions come first, then the polygon corners, and the
 * control point indices then drive both the UV lookup and the skin weights. The joints are added
 * through AddChainJoint and the document shell comes from FbxDocument.
 */
#include "Support/fbx/SkinnedGridFbx.h"

#include "Support/fbx/BinaryFbxWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnTest
{
    using namespace Plat::Fbx;

    namespace
    {
        // Puts the mapping and reference modes ahead of the given arrays in a layer element at
        // layer index 0, which the Layer record refers to through LayerEntry's TypedIndex 0.
        Element LayerElement(const std::string& aType, const std::string& aMapping, const std::string& aReference,
                             std::vector<Element> someArrays)
        {
            std::vector<Element> children{Record("Version", {int32_t(101)}), Record("Name", {std::string()}),
                                          Record("MappingInformationType", {aMapping}),
                                          Record("ReferenceInformationType", {aReference})};
            children.insert(children.end(), someArrays.begin(), someArrays.end());
            return Record(aType, {int32_t(0)}, children);
        }

        Element LayerEntry(const std::string& aType)
        {
            return Record("LayerElement", {}, {Record("Type", {aType}), Record("TypedIndex", {int32_t(0)})});
        }
    }

    Document MakeSkinnedGrid(int aQuadsPerSide, int aJointCount)
    {
        const int n = aQuadsPerSide;
        // side is the number of control points along each edge, so n = 2 gives 3 x 3 = 9 points.
        const int side = n + 1;
        const double size = 100.0;
        std::vector<double> points;
        points.reserve(static_cast<size_t>(side * side * 3));
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                points.push_back(size * x / n);
                // X and Z span 0 to size, and Y is a small sine-cosine bump so the grid is not
                // flat.
                points.push_back(std::sin(0.3 * x) * std::cos(0.2 * z));
                points.push_back(size * z / n);
            }
        std::vector<int32_t> corners;
        std::vector<double> normals, uvs;
        std::vector<int32_t> uvIndex;
        corners.reserve(static_cast<size_t>(4 * n * n));
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                // There is one UV per control point, in the same row-major order, so a corner's
                // control point index doubles as its UV index.
                uvs.push_back(static_cast<double>(x) / n);
                uvs.push_back(static_cast<double>(z) / n);
            }
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                const int a = z * side + x;
                // The corners go around the quad: a, the point one row further in z, its neighbour
                // in x, then a + 1.
                const int quad[4] = {a, a + side, a + side + 1, a + 1};
                for (int k = 0; k < 4; ++k)
                {
                    // FBX marks a polygon's last corner by storing its index as -(i + 1), so point
                    // 5 is stored as -6.
                    corners.push_back(k == 3 ? -quad[k] - 1 : quad[k]);
                    uvIndex.push_back(quad[k]);
                    // One up normal per corner matches the ByPolygonVertex mapping with Direct
                    // reference.
                    normals.insert(normals.end(), {0.0, 1.0, 0.0});
                }
            }

        const int64_t geometryId = 1000, meshModelId = 1001, materialId = 1002, skinId = 1003;
        std::vector<Element> objects;
        objects.push_back(Record(
            "Geometry", {geometryId, std::string("Geometry::GridShape"), std::string("Mesh")},
            {Record("Vertices", {points}), Record("PolygonVertexIndex", {corners}), Record("GeometryVersion", {int32_t(124)}),
             LayerElement("LayerElementNormal", "ByPolygonVertex", "Direct", {Record("Normals", {normals})}),
             LayerElement("LayerElementUV", "ByPolygonVertex", "IndexToDirect",
                          {Record("UV", {uvs}), Record("UVIndex", {uvIndex})}),
             LayerElement("LayerElementMaterial", "AllSame", "IndexToDirect", {Record("Materials", {std::vector<int32_t>{0}})}),
             Record("Layer", {int32_t(0)},
                    {Record("Version", {int32_t(100)}), LayerEntry("LayerElementNormal"), LayerEntry("LayerElementUV"),
                     LayerEntry("LayerElementMaterial")})}));
        objects.push_back(Record("Model", {meshModelId, std::string("Model::Grid"), std::string("Mesh")},
                                 {Record("Version", {int32_t(232)}), Record("Properties70")}));
        objects.push_back(Record("Material", {materialId, std::string("Material::GridMaterial"), std::string()},
                                 {Record("Version", {int32_t(102)}), Record("ShadingModel", {std::string("phong")}),
                                  Record("Properties70", {}, {P("DiffuseColor", "Color", {0.8, 0.8, 0.8})})}));
        objects.push_back(Record("Deformer", {skinId, std::string("Deformer::Skin"), std::string("Skin")},
                                 {Record("Version", {int32_t(101)})}));

        std::vector<Element> connections;
        auto oo = [&](int64_t aChild, int64_t aParent) {
            connections.push_back(Record("C", {std::string("OO"), aChild, aParent}));
        };
        // Mesh model to the scene root (id 0), geometry and material to the model, skin to the
        // geometry.
        oo(meshModelId, 0);
        oo(geometryId, meshModelId);
        oo(materialId, meshModelId);
        oo(skinId, geometryId);

        // Joint j sits at x = j * spacing; each control point goes to its two nearest joints.
        const double spacing = size / std::max(1, aJointCount - 1);
        // Each joint gathers the control points it influences and their weights in parallel lists,
        // the shape a cluster's Indexes and Weights take.
        std::vector<std::vector<int32_t>> indexes(static_cast<size_t>(aJointCount));
        std::vector<std::vector<double>> weights(static_cast<size_t>(aJointCount));
        for (int i = 0; i < side * side; ++i)
        {
            // x is the position in joint units. With 3 joints the spacing is 50, so a point at 75
            // gives 1.5: joint 1 gets weight 0.5 and joint 2 gets 0.5. The point at 100 gives 2.0,
            // so left = right = 2 and t = 0.
            const double x = points[static_cast<size_t>(3 * i)] / spacing;
            const int left = std::clamp(static_cast<int>(x), 0, aJointCount - 1);
            const int right = std::min(left + 1, aJointCount - 1);
            const double t = std::clamp(x - left, 0.0, 1.0);
            indexes[static_cast<size_t>(left)].push_back(i);
            weights[static_cast<size_t>(left)].push_back(1.0 - t);
            // When both neighbours are the same joint, only one entry is added and no point
            // appears twice in a cluster.
            if (right != left)
            {
                indexes[static_cast<size_t>(right)].push_back(i);
                weights[static_cast<size_t>(right)].push_back(t);
            }
        }
        // Joint 0 sits at the origin and each later joint is spacing from its parent, so joint j
        // ends at j * spacing. Its TransformLink is that position and its Transform is the inverse
        // move. Joint ids start at 2000, three per joint.
        for (int j = 0; j < aJointCount; ++j)
            AddChainJoint(objects, connections, j, 2000, skinId, j == 0 ? 0.0 : spacing, indexes[static_cast<size_t>(j)],
                          weights[static_cast<size_t>(j)], -j * spacing, j * spacing);
        return FbxDocument(objects, connections);
    }
}
