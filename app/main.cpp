#include "platform/window/Afx.h"
#include "res/Resources.h"

int main(int argc, char** argv) {
    RegisterMosaiqResources();
    return AfxWinMain(argc, argv);
}
