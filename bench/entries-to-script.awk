# What a shell user would pipe the sorted names through to get the script Zeltorav writes with its
# bundled templates: the same lines, CR LF after each.
BEGIN {
    ORS = "\r\n"
    print "CREATE TABLE files ("
    print "  name_ext  VARCHAR(255),"
    print "  name      VARCHAR(255),"
    print "  ext       VARCHAR(255)"
    print ");"
}
{
    full = $0
    gsub(/'/, "''", full)
    base = full
    ext = ""
    if (match(full, /\.[^.]*$/)) {
        base = substr(full, 1, RSTART - 1)
        ext = substr(full, RSTART + 1)
    }
    print "INSERT INTO files (name_ext, name, ext) VALUES ('" full "', '" base "', '" ext "');"
}
END {
    print "COMMIT;"
}
