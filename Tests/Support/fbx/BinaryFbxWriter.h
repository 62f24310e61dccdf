#pragma once
// The binary FBX writer is shared with the content tools; tests name it through KilnTest.
#include "FbxWriter/BinaryFbxWriter.h"

#include "Platform/fbx/Document.h"

#include <string>
#include <utility>
#include <vector>

namespace KilnTest
{
    using KilnTools::BinaryFbxOptions;
    using KilnTools::ConvertToBinaryFbx;
    using KilnTools::ReadWholeFile;
    using KilnTools::WriteBinaryFbx;
    using KilnTools::WriteWholeFile;

    // A record and a Properties70 entry ("P": name, type, "", "A", values) for building documents.
    inline Plat::Fbx::Element Record(std::string aName, std::vector<Plat::Fbx::Value> someValues = {},
                                     std::vector<Plat::Fbx::Element> someChildren = {})
    {
        return Plat::Fbx::Element{std::move(aName), std::move(someValues), std::move(someChildren)};
    }

    inline Plat::Fbx::Element P(const std::string& aName, const std::string& aType, std::vector<Plat::Fbx::Value> someValues)
    {
        std::vector<Plat::Fbx::Value> values{aName, aType, std::string(), std::string("A")};
        values.insert(values.end(), someValues.begin(), someValues.end());
        return Record("P", values);
    }

    // The 4 x 4 matrix of a move by x along X.
    inline std::vector<double> TranslationX(double x) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1}; }

    // Joint j of a chain along X: its limb node aTranslation from joint j - 1, its node attribute and its
    // skin cluster (ids aFirstId + 3 j, + 1 and + 2) with the cluster's control points, weights and bind moves.
    inline void AddChainJoint(std::vector<Plat::Fbx::Element>& someObjects, std::vector<Plat::Fbx::Element>& someConnections, int j,
                              int64_t aFirstId, int64_t aSkinId, double aTranslation, std::vector<int32_t> someIndexes,
                              std::vector<double> someWeights, double aTransformX, double aLinkX)
    {
        const int64_t jointId = aFirstId + 3 * j, attributeId = jointId + 1, clusterId = jointId + 2;
        const std::string name = "Joint" + std::to_string(j);
        someObjects.push_back(Record("Model", {jointId, "Model::" + name, std::string("LimbNode")},
                                     {Record("Version", {int32_t(232)}),
                                      Record("Properties70", {}, {P("Lcl Translation", "Lcl Translation", {aTranslation, 0.0, 0.0})})}));
        someObjects.push_back(Record("NodeAttribute", {attributeId, std::string("NodeAttribute::"), std::string("LimbNode")},
                                     {Record("TypeFlags", {std::string("Skeleton")})}));
        someObjects.push_back(Record("Deformer", {clusterId, "SubDeformer::Cluster " + name, std::string("Cluster")},
                                     {Record("Version", {int32_t(100)}), Record("Indexes", {std::move(someIndexes)}),
                                      Record("Weights", {std::move(someWeights)}), Record("Transform", {TranslationX(aTransformX)}),
                                      Record("TransformLink", {TranslationX(aLinkX)})}));
        for (const auto& [child, parent] : {std::pair{jointId, j == 0 ? int64_t(0) : jointId - 3}, {attributeId, jointId}, {clusterId, aSkinId}, {jointId, clusterId}})
            someConnections.push_back(Record("C", {std::string("OO"), child, parent}));
    }

    // A version 7400 document, y up at unit scale, of someObjects and someConnections.
    inline Plat::Fbx::Document FbxDocument(std::vector<Plat::Fbx::Element> someObjects, std::vector<Plat::Fbx::Element> someConnections)
    {
        Plat::Fbx::Document doc;
        doc.version = 7400;
        doc.root.children = {
            Record("FBXHeaderExtension", {}, {Record("FBXHeaderVersion", {int32_t(1003)}), Record("FBXVersion", {int32_t(7400)})}),
            Record("GlobalSettings", {},
                   {Record("Version", {int32_t(1000)}),
                    Record("Properties70", {}, {P("UnitScaleFactor", "double", {1.0}), P("UpAxis", "int", {int32_t(1)})})}),
            Record("Objects", {}, std::move(someObjects)), Record("Connections", {}, std::move(someConnections))};
        return doc;
    }
}
