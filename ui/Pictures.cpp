#include "ui/Pictures.h"

#include "res/PictureTable.h"

#define MOSAIQ_PICTURE_ENTRY(id, caption, width, height, scene) {id, caption},

const PictureEntry g_pictures[] = {
    MOSAIQ_PICTURE_TABLE(MOSAIQ_PICTURE_ENTRY){0, nullptr},
};

#undef MOSAIQ_PICTURE_ENTRY

int PictureCount() {
    int count = 0;
    while (g_pictures[count].pszCaption != nullptr) {
        ++count;
    }
    return count;
}
