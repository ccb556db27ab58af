// Pages of a long collection, scrolled.
#include "Catalogue.h"

namespace gallery {

void addCollectionPages(std::vector<Page>& /*pages*/) {}

} // namespace gallery
