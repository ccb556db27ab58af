// Pages of every state a designer reviews, beside the pages of each component's main uses.
#include "Catalogue.h"

namespace gallery {

void addControlStatePages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
