# Writes the HKEY_LOCAL_MACHINE hive that tells the About box where the System
# Information tool is. Run with HIVE_FILE and SYSINFO_PROGRAM set, as a script
# (cmake -P) or from install(CODE).
string(REPLACE "\\" "\\\\" program "${SYSINFO_PROGRAM}")
string(REPLACE "\"" "\\\"" program "${program}")
file(WRITE "${HIVE_FILE}"
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
    "\"PATH\"=\"${program}\"\r\n")
