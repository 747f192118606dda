CREATE TABLE files (
  name_ext  VARCHAR(255),
  name      VARCHAR(255),
  ext       VARCHAR(255)
);
