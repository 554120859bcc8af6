package android.database;
public class MatrixCursor implements Cursor {
    public MatrixCursor(String[] columnNames) {}
    public void addRow(Object[] columnValues) {}
}
