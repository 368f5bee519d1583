#include "update/PreparedImages.h"

#include "image/ImageBuildError.h"
#include "image/ProjectDocuments.h"
#include "network/NetworkDocumentReader.h"
#include "update/ValueAudit.h"

namespace cardenor {

PreparedImages prepareProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir) {
    PreparedImages prepared;
    image::ProjectDocuments docs;
    try {
        docs.loadFolder(projectDir);
    } catch (const image::ImageBuildError& e) {
        prepared.compiled.error = e.what();
        return prepared;
    }
    prepared.compiled = image::compileProjectDocuments(deviceType, deviceVariant, docs);
    if (!prepared.compiled.ok) return prepared;

    auto& review = prepared.review;
    review.leftOut = prepared.compiled.leftOut;
    review.values = auditParGen(docs, deviceType, deviceVariant);
    for (auto& value : auditNetwork(docs, prepared.compiled.nodes, deviceType, deviceVariant))
        review.values.push_back(std::move(value));
    // The whole network as its editor sees it; a document the editor cannot read has no
    // conflicts to show (the compiler has then already refused it, or the reason is shown there).
    if (docs.hasMBus() && NetworkDocumentReader(deviceType).read(docs.mbusRoot(), review.network).empty())
        review.conflicts = findRegisterConflicts(review.network, deviceType);
    return prepared;
}

}  // namespace cardenor
