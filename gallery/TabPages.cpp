// Pages of the tabs.
#include "Catalogue.h"

namespace gallery {

void addPelmoraTabPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
