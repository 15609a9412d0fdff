# Where `cmake --install` puts the game, as Debian's games policy has it: the program in
# games/, its data under share/games/kestrova/. The program finds the data by this relative
# path from its own folder, so it also runs when the packages are unpacked under another root.
set(KESTROVA_INSTALL_GAMEDIR games)
set(KESTROVA_INSTALL_DATADIR share/games/kestrova/data)
file(RELATIVE_PATH KESTROVA_DATA_FROM_PROGRAM /root/${KESTROVA_INSTALL_GAMEDIR} /root/${KESTROVA_INSTALL_DATADIR})
