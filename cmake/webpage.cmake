# Writes PAGE_DIR/index.html from the template for the program NAME.
cmake_minimum_required(VERSION 3.20)
file(READ ${TEMPLATE} page)
string(REPLACE "@NAME@" "${NAME}" page "${page}")
file(WRITE ${PAGE_DIR}/index.html "${page}")
