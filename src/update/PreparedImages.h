#pragma once

#include <filesystem>

#include "image/ProjectImageBuild.h"
#include "update/UpdateReview.h"

namespace cardenor {

// A project's bank files compiled in memory, not yet written, with the review the user sees
// before they are written and handed to the updater.
struct PreparedImages {
    image::CompiledImages compiled;
    UpdateReview review;  // empty when the project cannot be compiled
};

// Reads the project's documents once, compiles them for the model and variant, and reviews
// them: what the images leave out, the values the editors would refuse, the register conflicts
// of the whole network.
PreparedImages prepareProjectImages(int deviceType, int deviceVariant, const std::filesystem::path& projectDir);

}  // namespace cardenor
