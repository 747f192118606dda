INSERT INTO files (name_ext, name, ext) VALUES ('<nameExt>', '<name>', '<ext>');
